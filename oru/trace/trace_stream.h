// What a writer of trace lines includes: the trace statement ORU_TRACE, the
// stream it formats into and the stream's insertions of narrow, standard and
// UTF-16 text. The insertion of the framework's UTF-16 string is in
// trace_stream_string16.h.
#pragma once

#include "oru/trace/trace_buffer_holder.h"
#include "oru/trace/trace_statement.h"
#include "oru/trace/trace_stream2.h"
