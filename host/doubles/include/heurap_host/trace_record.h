// What the host tracer records of a module's tracing: the finished messages
// and every call made on it, in order.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace host {

// One finished message: submitted by TraceMsg on a buffer the tracer handed out.
struct TraceMessage {
    // The level given to the PrepareMsg that began the message.
    unsigned level = 0;
    // Every size asked for: that of the first PrepareMsg, then each enlargement's
    // (granted or refused), in order.
    std::vector<unsigned> sizes;
    // The bytes submitted: `length` bytes of the buffer, exactly as received.
    std::string text;
};

// One call on the host tracer.
struct TraceCall {
    enum class Kind {
        Prepare,  // PrepareMsg with a null buffer: a new message
        Enlarge,  // PrepareMsg with a buffer: an enlargement request
        Trace,    // TraceMsg
    };
    Kind kind = Kind::Prepare;
    // The level passed (Prepare, Enlarge) or the level of the message the
    // buffer belongs to (Trace; 0 when the buffer is not one the tracer gave).
    unsigned level = 0;
    // The size asked for (Prepare, Enlarge) or the length submitted (Trace).
    unsigned size = 0;
    // What the tracer returned.
    int result = 0;
    // Whether the call carried a null buffer (for Trace: a null buffer pointer;
    // for Prepare/Enlarge: whether *buffer was null on entry).
    bool null_buffer = false;
};

}  // namespace host
}  // namespace heurap
