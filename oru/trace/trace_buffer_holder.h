// The host buffer of one trace message, owned by one trace statement.
//
// The buffer belongs to the host from PrepareMsg to TraceMsg; the holder only
// remembers where it is and which tracer it came from, so that the stream can
// ask that tracer to enlarge it and the statement can hand it back.
#pragma once

#include "oru/interfaces/itracer.h"

namespace oru::detail {

struct TraceBufferHolder {
    // Null before PrepareMsg, the host's buffer while the message is being
    // written, null again once it has been submitted.
    char* buffer = nullptr;
    // The tracer the buffer came from; not referenced: the writer holds the
    // tracer for the duration of the statement.
    ITracer* tracer = nullptr;
};

}  // namespace oru::detail
