// The trace statement: the one way module code writes a trace line.
//
//     ORU_TRACE(tracer, oru::ITracer::Debug) << tag << "AppendHtml" << " (fake)";
//
// `tracer` is an oru::ITracer* (or an owning pointer with get()), evaluated
// once; it may be null. The statement asks the tracer for a 512-byte buffer
// at the level; when there is no tracer, or the host declines (a non-zero
// result or no buffer), it does nothing more and evaluates none of the
// operands. Otherwise the insertions run left to right straight into the
// host's buffer (oru::detail::TraceStream2) and, at the normal end of the
// statement, the message goes back with one TraceMsg.
//
// WARNING: a statement left by an exception (thrown while an operand is being
// computed) submits nothing; the host's interface has no operation to give an
// unused buffer back.
#pragma once

#include "oru/interfaces/itracer.h"
#include "oru/trace/trace_buffer_holder.h"
#include "oru/trace/trace_stream2.h"

namespace oru {
namespace detail {

// Returns the raw tracer of the statement's tracer operand.
inline ITracer* TracerOf(ITracer* tracer) noexcept { return tracer; }
template <class Pointer>
inline auto TracerOf(const Pointer& tracer) noexcept -> decltype(TracerOf(tracer.get())) {
    return TracerOf(tracer.get());
}

// The state of one trace statement: the holder, whether the message is still
// being written, and the stream over the holder. Made only by ORU_TRACE.
class TraceStatement {
public:
    // Opens the message: buffer = null, PrepareMsg(level, &buffer, 512).
    TraceStatement(ITracer* tracer, unsigned level) noexcept
        : m_holder(), m_pending(Open(m_holder, tracer, level)), m_stream(m_holder) {}

    TraceStatement(const TraceStatement&) = delete;
    TraceStatement& operator=(const TraceStatement&) = delete;

    // True until Complete: the host accepted the message.
    bool Pending() const noexcept { return m_pending; }
    TraceStream2& Stream() noexcept { return m_stream; }
    // Submits the message (see TraceStream2::Complete).
    void Complete() noexcept {
        m_pending = false;
        m_stream.Complete();
    }

private:
    static bool Open(TraceBufferHolder& holder, ITracer* tracer, unsigned level) noexcept {
        if (!tracer) return false;
        holder.buffer = nullptr;
        if (tracer->PrepareMsg(level, &holder.buffer, TraceStream2::kInitialCapacity) != 0 || !holder.buffer)
            return false;
        holder.tracer = tracer;
        return true;
    }

    TraceBufferHolder m_holder;
    bool m_pending;
    TraceStream2 m_stream;
};

}  // namespace detail
}  // namespace oru

// The body of the `for` runs once when the host accepted the message; its
// increment, which submits the message, runs only at the body's normal end.
#define ORU_TRACE(tracer, level)                                                                         \
    for (::oru::detail::TraceStatement oru_trace_statement_(::oru::detail::TracerOf(tracer), (level)); \
         oru_trace_statement_.Pending(); oru_trace_statement_.Complete())                              \
    oru_trace_statement_.Stream()
