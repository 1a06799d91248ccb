// The one line every stub session operation writes.
//
// A session operation analyses nothing; it tells the host tracer that it was
// called, at level 800 (debug), as the session's tag, the operation's name
// and " (fake)" with nothing in between. The tracer is the factory's tagging
// tracer, so the host receives the line behind the factory's prefix.
#pragma once

#include <cstddef>

#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"
#include "oru/trace/trace_statement.h"
#include "oru/types/basic_string.h"

namespace cf::services::anti_phishing::heuristic {

// Writes the line for the literal `operation` through `tracer` (nothing when
// `tracer` is null or declines level 800) and returns 0: a stub operation
// never fails.
// Allocates nothing in the module; throws nothing.
template <std::size_t N>
inline int TraceFakeCall(oru::ITracer* tracer, const oru::types::string16_t& tag, const char (&operation)[N]) {
    // The hot path of every session call: the line is written out of line,
    // so that a declined one costs only the host call; the operation is a
    // literal, so its length is known there. The line has no field width, so
    // its three pieces are appended as they are, with no padding to consider.
    oru::detail::TraceLine(tracer, oru::ITracer::Debug, [&tag, &operation](oru::detail::TraceStream2& line) {
        static constexpr char kSuffix[] = " (fake)";
        line.AppendUtf16(tag.data(), tag.length());
        line.AppendBytes(operation, N - 1);
        line.AppendBytes(kSuffix, sizeof kSuffix - 1);
    });
    return oru::result::Ok;
}

}  // namespace cf::services::anti_phishing::heuristic
