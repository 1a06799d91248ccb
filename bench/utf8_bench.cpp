// wchar_to_utf8 beside utfcpp's utf8::utf32to8 on the same wide texts, both
// writing into a buffer large enough for the result.
//
// On a shared machine compare medians of an interleaved run:
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//   --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true
#include <cstdint>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <utf8.h>

#include "trace/utf8.h"

namespace {

// ASCII only, or a mix of 1- to 4-byte forms.
std::wstring make_text(std::size_t n, bool mixed) {
    const std::uint32_t mix[] = {0x41, 0x62, 0xE9, 0x20AC, 0x63, 0x1F600, 0x2F, 0x430};
    std::wstring text;
    for (std::size_t i = 0; i < n; ++i) text.push_back(static_cast<wchar_t>(mixed ? mix[i % 8] : 0x61 + i % 26));
    return text;
}

void BM_WcharToUtf8(benchmark::State& state) {
    const std::wstring text = make_text(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    std::vector<char> out(6 * text.size() + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(wchar_to_utf8(text.data(), text.size(), out.data(), out.size()));
        benchmark::ClobberMemory();
    }
}

void BM_Utfcpp32to8(benchmark::State& state) {
    const std::wstring wide = make_text(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    const std::u32string text(wide.begin(), wide.end());
    std::vector<char> out(6 * text.size() + 1);
    for (auto _ : state) {
        char* end = utf8::utf32to8(text.begin(), text.end(), out.data());
        benchmark::DoNotOptimize(end);
        benchmark::ClobberMemory();
    }
}

}  // namespace

// Arguments: elements, mixed (1) or ASCII (0).
BENCHMARK(BM_WcharToUtf8)->Args({16, 0})->Args({128, 0})->Args({16, 1})->Args({128, 1});
BENCHMARK(BM_Utfcpp32to8)->Args({16, 0})->Args({128, 0})->Args({16, 1})->Args({128, 1});
