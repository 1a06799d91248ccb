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
#include "oru/trace/trace_stream.h"

namespace oru::detail {

// Returns the raw tracer of the statement's tracer operand.
inline ITracer* TracerOf(ITracer* tracer) noexcept { return tracer; }
template <class Pointer>
inline auto TracerOf(const Pointer& tracer) noexcept -> decltype(TracerOf(tracer.get())) {
    return TracerOf(tracer.get());
}

// Opens the message of a trace statement: holder.tracer = tracer,
// holder.buffer = null, PrepareMsg(level, &holder.buffer, 512); only result 0
// with a buffer counts as accepted. Returns whether the host accepted; a
// holder that was declined is not used further. Used by ORU_TRACE,
// TraceStatement and TracePieces (trace_pieces.h).
inline bool OpenTraceMessage(TraceBufferHolder& holder, ITracer* tracer, unsigned level) noexcept {
    if (!tracer) return false;
    // The tracer goes into the holder before the host call, so that the
    // caller keeps nothing of it across that call.
    holder.tracer = tracer;
    holder.buffer = nullptr;
    // Laid out for the declined case: a declined statement is meant to cost
    // no more than the host call, while an accepted one formats a line anyway.
    return __builtin_expect(tracer->PrepareMsg(level, &holder.buffer, TraceStream2::kInitialCapacity) == 0, 0) &&
           holder.buffer;
}

// A trace statement as an object, for a writer that needs the stream by
// name (to set its width or fill before an insertion); the same opening and
// submission as ORU_TRACE:
//
//     oru::detail::TraceStatement statement(tracer, oru::ITracer::Error);
//     if (statement.Pending()) {
//         statement.Stream().width(40);
//         statement.Stream() << text;
//         statement.Complete();
//     }
//
// Destroying a statement that was not completed submits nothing.
class TraceStatement {
public:
    // Opens the message (OpenTraceMessage).
    TraceStatement(ITracer* tracer, unsigned level) noexcept
        : m_holder(), m_pending(OpenTraceMessage(m_holder, tracer, level)), m_stream(m_holder) {}

    TraceStatement(const TraceStatement&) = delete;
    TraceStatement& operator=(const TraceStatement&) = delete;

    // True from the host's acceptance until Complete.
    bool Pending() const noexcept { return m_pending; }
    // The stream; write into it only while Pending().
    TraceStream2& Stream() noexcept { return m_stream; }
    // Submits the message (TraceStream2::Complete) if still pending.
    void Complete() noexcept {
        if (!m_pending) return;
        m_pending = false;
        m_stream.Complete();
    }

private:
    TraceBufferHolder m_holder;
    bool m_pending;
    TraceStream2 m_stream;
};

}  // namespace oru::detail

// Three nested `for` statements, each run at most once: the first holds the
// flag that ends them all, the second the holder and the opening of the
// message, the third (entered only when the host accepted) the stream. The
// increment of the third, which submits the message, runs only at the body's
// normal end. The flag is a plain local, so the declined path costs the host
// call and a test.
#define ORU_TRACE(tracer, level)                                                                           \
    for (bool oru_trace_pending_ = true; oru_trace_pending_; oru_trace_pending_ = false)                   \
        for (::oru::detail::TraceBufferHolder oru_trace_holder_;                                           \
             oru_trace_pending_ &&                                                                         \
             ::oru::detail::OpenTraceMessage(oru_trace_holder_, ::oru::detail::TracerOf(tracer), (level)); \
             oru_trace_pending_ = false)                                                                   \
            for (::oru::detail::TraceStream2 oru_trace_stream_(oru_trace_holder_); oru_trace_pending_;     \
                 oru_trace_stream_.Complete(), oru_trace_pending_ = false)                                 \
    oru_trace_stream_
