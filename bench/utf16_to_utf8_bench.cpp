// The trace stream's UTF-16 to UTF-8 conversion beside ICU's u_strToUTF8 and a
// memcpy of the same output bytes, on 16, 33 and 4096 ASCII units and 33
// units of every byte form (1 to 4 bytes, a surrogate pair included):
//
// - BM_Stream_SizeFirst: the stream's path when the buffer is short
//   (EncodeUtf8Reserving): the size first, then the bytes into exactly that
//   room; up to 128 units through a scratch, beyond by the two passes below;
// - BM_Stream_MeasureWrite: the measuring pass, then the writing pass into
//   exactly the measured room (EncodeMeasuredUtf8, which knows the text
//   fits);
// - BM_Stream_OnePass: the writing pass alone into a room of three bytes per
//   unit (the stream's path when the buffer has that room);
// - BM_Icu: u_strToUTF8 into a room of three bytes per unit;
// - BM_Memcpy: the output bytes copied.
//
// On a shared machine pin to one core and compare medians of interleaved runs:
//   taskset -c 3 bench/utf16_to_utf8_bench --benchmark_repetitions=15
//     --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1
//     --benchmark_report_aggregates_only=true
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include "oru/trace/utf16_to_utf8.h"

namespace {

// Argument 0: units; argument 1: 0 ASCII, 1 every byte form.
std::u16string MakeText(const benchmark::State& state) {
    const auto units = static_cast<std::size_t>(state.range(0));
    const bool mixed = state.range(1) != 0;
    // 1, 1, 2, 3, 1, 4 (a pair), 1, 2 bytes.
    const char16_t mix[] = {u'A', u'b', 0xE9, 0x20AC, u'c', 0xD83D, 0xDE00, u'/', 0x430};
    std::u16string text;
    for (std::size_t i = 0; text.size() < units; ++i) {
        const char16_t unit = mixed ? mix[i % 9] : static_cast<char16_t>(u'a' + i % 26);
        // A pair is not split by the end of the text.
        if (mixed && unit == 0xD83D && text.size() + 1 == units) {
            text.push_back(u'd');
            continue;
        }
        text.push_back(unit);
    }
    return text;
}

const char16_t* Opaque(const std::u16string& text) {
    const char16_t* data = text.data();
    benchmark::DoNotOptimize(data);
    return data;
}

void BM_Stream_MeasureWrite(benchmark::State& state) {
    const std::u16string text = MakeText(state);
    const auto units = static_cast<unsigned>(text.size());
    std::vector<char> out(3 * text.size() + 16);
    const char16_t* data = Opaque(text);
    for (auto _ : state) {
        const auto bytes = static_cast<unsigned>(oru::detail::MeasureUtf8(data, units));
        benchmark::DoNotOptimize(oru::detail::EncodeMeasuredUtf8(data, units, out.data(), bytes));
        benchmark::ClobberMemory();
    }
}

void BM_Stream_SizeFirst(benchmark::State& state) {
    const std::u16string text = MakeText(state);
    const auto units = static_cast<unsigned>(text.size());
    std::vector<char> out(3 * text.size() + 16);
    const char16_t* data = Opaque(text);
    for (auto _ : state) {
        oru::detail::EncodeUtf8Reserving(data, units, [&](unsigned bytes) -> void* {
            benchmark::DoNotOptimize(bytes);
            return out.data();
        });
        benchmark::ClobberMemory();
    }
}

void BM_Stream_OnePass(benchmark::State& state) {
    const std::u16string text = MakeText(state);
    const auto units = static_cast<unsigned>(text.size());
    std::vector<char> out(3 * text.size() + 16);
    const char16_t* data = Opaque(text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(oru::detail::EncodeUtf8(data, units, out.data(), 3 * units));
        benchmark::ClobberMemory();
    }
}

void BM_Icu(benchmark::State& state) {
    const std::u16string text = MakeText(state);
    std::vector<char> out(3 * text.size() + 16);
    const UChar* data = reinterpret_cast<const UChar*>(Opaque(text));
    for (auto _ : state) {
        UErrorCode error = U_ZERO_ERROR;
        int32_t length = 0;
        u_strToUTF8(out.data(), static_cast<int32_t>(3 * text.size()), &length, data, static_cast<int32_t>(text.size()),
                    &error);
        if (U_FAILURE(error)) std::abort();
        benchmark::DoNotOptimize(length);
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state) {
    const std::u16string text = MakeText(state);
    std::vector<char> encoded(3 * text.size() + 16);
    const auto bytes = static_cast<std::size_t>(oru::detail::EncodeUtf8(
        text.data(), static_cast<unsigned>(text.size()), encoded.data(), static_cast<unsigned>(3 * text.size())));
    std::vector<char> out(encoded.size());
    const char* source = encoded.data();
    for (auto _ : state) {
        benchmark::DoNotOptimize(source);
        std::memcpy(out.data(), source, bytes);
        benchmark::ClobberMemory();
    }
}

void Shapes(benchmark::internal::Benchmark* b) { b->Args({16, 0})->Args({33, 0})->Args({4096, 0})->Args({33, 1}); }

BENCHMARK(BM_Stream_SizeFirst)->Apply(Shapes);
BENCHMARK(BM_Stream_MeasureWrite)->Apply(Shapes);
BENCHMARK(BM_Stream_OnePass)->Apply(Shapes);
BENCHMARK(BM_Icu)->Apply(Shapes);
BENCHMARK(BM_Memcpy)->Apply(Shapes);

}  // namespace
