// The trace statement against hand-written code making the same host calls.
//
// The line is a session's 33 bytes: the 16-unit UTF-16 tag "heurap.fk.http: ",
// then "AppendHtml" and " (fake)". The host tracer accepts (or, for the
// declined cases, refuses) and records and allocates nothing.
//
// - BM_Statement_SessionLine vs BM_HandWritten_SessionLine (same two host
//   calls, the same narrow copies, the tag converted by a plain two-pass
//   loop) and vs BM_CopyPreEncoded_SessionLine (the 33 bytes already encoded).
// - BM_Statement_Declined vs BM_BareVirtualCall_Declined (one PrepareMsg that
//   returns the refusal).
//
// On a shared machine compare medians of an interleaved run:
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//   --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true

#include <cstring>

#include <benchmark/benchmark.h>

#include "heurap_host/quiet_tracer.h"
#include "oru/trace/trace_statement.h"
#include "oru/types/basic_string.h"

namespace {

constexpr char16_t kTag[] = u"heurap.fk.http: ";
constexpr unsigned kTagUnits = 16;
static_assert(sizeof(kTag) / sizeof(kTag[0]) == kTagUnits + 1, "16 units");

oru::ITracer* Opaque(oru::ITracer* tracer) {
    benchmark::DoNotOptimize(tracer);
    return tracer;
}

void BM_Statement_SessionLine(benchmark::State& state) {
    heurap::host::QuietTracer quiet;
    oru::ITracer* tracer = Opaque(&quiet);
    const oru::types::string16_t tag(kTag);
    for (auto _ : state) {
        ORU_TRACE(tracer, oru::ITracer::Debug) << tag << "AppendHtml"
                                               << " (fake)";
    }
}
BENCHMARK(BM_Statement_SessionLine);

// A plain two-pass UTF-16 to UTF-8 conversion: measure, then write.
unsigned MeasurePlain(const char16_t* text, unsigned n) {
    unsigned bytes = 0;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned u = text[i];
        if (u < 0x80)
            bytes += 1;
        else if (u < 0x800)
            bytes += 2;
        else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

char* EncodePlain(const char16_t* text, unsigned n, char* out) {
    for (unsigned i = 0; i < n; ++i) {
        unsigned u = text[i];
        if (u < 0x80) {
            *out++ = static_cast<char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<char>(0xC0 | (u >> 6));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (text[++i] - 0xDC00u);
            *out++ = static_cast<char>(0xF0 | (u >> 18));
            *out++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<char>(0xE0 | (u >> 12));
            *out++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

void BM_HandWritten_SessionLine(benchmark::State& state) {
    heurap::host::QuietTracer quiet;
    oru::ITracer* tracer = Opaque(&quiet);
    const oru::types::string16_t tag(kTag);
    const char* const name = "AppendHtml";
    const char* const fake = " (fake)";
    for (auto _ : state) {
        char* buffer = nullptr;
        if (tracer->PrepareMsg(oru::ITracer::Debug, &buffer, 512) != 0 || !buffer) continue;
        const unsigned tag_bytes = MeasurePlain(tag.data(), tag.length());
        char* at = buffer;
        if (tag_bytes <= 512) at = EncodePlain(tag.data(), tag.length(), at);
        const std::size_t name_bytes = std::strlen(name);
        std::memcpy(at, name, name_bytes);
        at += name_bytes;
        const std::size_t fake_bytes = std::strlen(fake);
        std::memcpy(at, fake, fake_bytes);
        at += fake_bytes;
        tracer->TraceMsg(buffer, static_cast<unsigned>(at - buffer));
    }
}
BENCHMARK(BM_HandWritten_SessionLine);

void BM_CopyPreEncoded_SessionLine(benchmark::State& state) {
    heurap::host::QuietTracer quiet;
    oru::ITracer* tracer = Opaque(&quiet);
    static const char kLine[] = "heurap.fk.http: AppendHtml (fake)";
    const unsigned length = sizeof(kLine) - 1;
    for (auto _ : state) {
        char* buffer = nullptr;
        if (tracer->PrepareMsg(oru::ITracer::Debug, &buffer, 512) != 0 || !buffer) continue;
        std::memcpy(buffer, kLine, length);
        tracer->TraceMsg(buffer, length);
    }
}
BENCHMARK(BM_CopyPreEncoded_SessionLine);

void BM_Statement_Declined(benchmark::State& state) {
    heurap::host::QuietTracer quiet(oru::ITracer::Info);
    oru::ITracer* tracer = Opaque(&quiet);
    const oru::types::string16_t tag(kTag);
    for (auto _ : state) {
        ORU_TRACE(tracer, oru::ITracer::Debug) << tag << "AppendHtml"
                                               << " (fake)";
    }
}
BENCHMARK(BM_Statement_Declined);

void BM_BareVirtualCall_Declined(benchmark::State& state) {
    heurap::host::QuietTracer quiet(oru::ITracer::Info);
    oru::ITracer* tracer = Opaque(&quiet);
    for (auto _ : state) {
        char* buffer = nullptr;
        benchmark::DoNotOptimize(tracer->PrepareMsg(oru::ITracer::Debug, &buffer, 512));
    }
}
BENCHMARK(BM_BareVirtualCall_Declined);

}  // namespace
