// Cast of a 40-character ASCII source path beside mbstowcs of the same text,
// in the C.UTF-8 locale. Cast decodes one character per mbrtowc call from a
// fresh state and measures before it writes; mbstowcs converts in one pass.
//
// On a shared machine compare medians of an interleaved run:
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//   --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true
#include <clocale>
#include <cstdlib>
#include <cstring>

#include <benchmark/benchmark.h>

#include "oru/text/cast.h"

namespace {

const char path[] = "content_filtering/internal/helpers/excep";
static_assert(sizeof path == 41, "40 characters");

void BM_Cast(benchmark::State& state) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const char* text = path;
    for (auto _ : state) {
        oru::types::string16_t s = oru::text::Cast<oru::types::string16_t>(text);
        benchmark::DoNotOptimize(s.data());
    }
    std::setlocale(LC_CTYPE, "C");
}

void BM_Mbstowcs(benchmark::State& state) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    wchar_t out[64];
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::mbstowcs(out, path, 64));
        benchmark::ClobberMemory();
    }
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace

BENCHMARK(BM_Cast);
BENCHMARK(BM_Mbstowcs);
