// The events of a run carried from the child process that runs the module to
// the parent that reports them: each event is one frame (a 4-byte length and
// a CBOR array: the event's kind, then its arguments in order), written with
// write(2) as it happens, so that nothing is lost when the child dies.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "run_events.h"

namespace heurap {
namespace tool {

// The child's side: every event of the road and the run becomes a frame on
// `fd` (the outcome and a sweep's points are the parent's own).
std::unique_ptr<RunEvents> MakeEventWriter(int fd);

// The parent's side: bytes read from the pipe in, events to `target` out.
class EventReader {
public:
    explicit EventReader(RunEvents& target) : m_target(target) {}

    // Takes `size` more bytes; dispatches every frame completed by them.
    // Returns false on a frame that cannot be read (the rest is ignored).
    bool Feed(const char* data, std::size_t size);

private:
    RunEvents& m_target;
    std::string m_buffer;
    bool m_broken = false;
};

}  // namespace tool
}  // namespace heurap
