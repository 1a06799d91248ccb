// The one line every stub session operation writes.
//
// A session operation analyses nothing; it tells the host tracer that it was
// called, at level 800 (debug), as the session's tag, the operation's name
// and " (fake)" with nothing in between. The tracer is the factory's tagging
// tracer, so the host receives the line behind the factory's prefix.
#pragma once

#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"
#include "oru/trace/trace_stream.h"
#include "oru/trace/trace_stream_string16.h"
#include "oru/types/basic_string.h"

namespace cf::services::anti_phishing::heuristic {

// Writes the line for `operation` through `tracer` (nothing when `tracer` is
// null or declines level 800) and returns 0: a stub operation never fails.
// Allocates nothing in the module; throws nothing.
inline int TraceFakeCall(oru::ITracer* tracer, const oru::types::string16_t& tag,
                         const char* operation) {
    ORU_TRACE(tracer, oru::ITracer::Debug) << tag << operation << " (fake)";
    return oru::result::Ok;
}

}  // namespace cf::services::anti_phishing::heuristic
