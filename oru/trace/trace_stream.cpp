// The trace stream: text formatted into the host's message buffer, grown through the host.
#include "oru/trace/trace_stream.h"

namespace oru::detail {

bool TraceStream2::Enlarge(std::uint32_t need) noexcept {
    // At least double, so that a long message costs few host calls; a
    // capacity past half the 32-bit range can only grow to the top of it.
    const std::uint32_t doubled = m_capacity > UINT32_MAX / 2 ? UINT32_MAX : 2 * m_capacity;
    const std::uint32_t wanted = doubled > need ? doubled : need;
    ITracer* const tracer = m_holder.tracer;
    if (tracer && tracer->PrepareMsg(ITracer::BufferEnlarge, &m_holder.buffer, wanted) == 0 && m_holder.buffer) {
        m_capacity = wanted;
        m_data = m_holder.buffer;
        return true;
    }
    // Refused: what the host left in the buffer is no longer ours to trust,
    // so the message starts over from nothing; the next piece asks again for
    // exactly what it needs.
    m_length = 0;
    m_capacity = 0;
    m_data = m_holder.buffer;
    return false;
}

}  // namespace oru::detail
