// The floors of an accepted session line: hand-written sessions that write
// the module's whole AppendHtml line with nothing of the module's work but
// its calls and copies. Built in a translation unit of their own and reached
// only through BaselineSession, so the benchmark that times them cannot see
// through either call.
//
// - The floor with the tagging hop: the session calls a prefixing tracer's
//   PrepareMsg(800, &buffer, 512), which asks the host for 534 bytes and
//   moves the buffer 22 bytes on; the session copies its 33 ready-made bytes
//   (tag, operation, " (fake)") with one memcpy and calls the prefixing
//   tracer's TraceMsg(buffer, 33), which moves back, copies the 22-byte
//   prefix and hands 55 bytes to the host. This is the least the module's
//   chain (session, tagging tracer, host) can do for the line.
// - The bare copy: the session asks the host itself and copies the whole
//   55-byte line into the host's buffer, with no hop between them; below
//   what the module's contract allows, for information.
#pragma once

#include "oru/interfaces/itracer.h"
#include "oru/types/range.h"

namespace session_bench_floor {

// A session's AppendHtml behind its interface.
struct BaselineSession {
    virtual int AppendHtml(const oru::types::range_t<const unsigned char*>& html) = 0;

protected:
    ~BaselineSession() = default;
};

// The floor with the tagging hop over `host`, and the bare copy into `host`;
// both live until the process ends.
BaselineSession* NewHopFloor(oru::ITracer* host);
BaselineSession* NewBareFloor(oru::ITracer* host);

}  // namespace session_bench_floor
