// Appending n units to a new UTF-16 framework string, beside std::u16string
// doing the same. Both keep up to 7 units inline; 8 and more go to the heap.
// The count is hidden from the optimizer in every iteration (as a count known
// only at run time is), so that neither loop is specialised for one count.
//
// On a shared machine compare medians of an interleaved run:
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//   --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true
#include <string>

#include <benchmark/benchmark.h>

#include "oru/types/basic_string.h"

namespace {

const char16_t text[65] = u"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

void BM_String16Append(benchmark::State& state) {
    unsigned n = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(n);
        oru::types::string16_t s;
        s.append_by_traits(text, n);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}

void BM_U16StringAppend(benchmark::State& state) {
    std::size_t n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(n);
        std::u16string s;
        s.append(text, n);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}

// The same n units one at a time.
void BM_String16PushBack(benchmark::State& state) {
    const unsigned n = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        oru::types::string16_t s;
        for (unsigned i = 0; i < n; ++i) s.push_back(text[i]);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}

void BM_U16StringPushBack(benchmark::State& state) {
    const unsigned n = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        std::u16string s;
        for (unsigned i = 0; i < n; ++i) s.push_back(text[i]);
        benchmark::DoNotOptimize(s.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_String16Append)->Arg(1)->Arg(7)->Arg(8)->Arg(64);
BENCHMARK(BM_U16StringAppend)->Arg(1)->Arg(7)->Arg(8)->Arg(64);
BENCHMARK(BM_String16PushBack)->Arg(1)->Arg(7)->Arg(8)->Arg(64);
BENCHMARK(BM_U16StringPushBack)->Arg(1)->Arg(7)->Arg(8)->Arg(64);
