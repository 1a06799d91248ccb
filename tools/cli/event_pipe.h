// The events of a run carried from the child process that runs the module to
// the parent that reports them: each event is one frame (a 4-byte length and
// a CBOR value), written with write(2) as it happens, so that nothing is lost
// when the child dies.
#pragma once

#include <cstddef>
#include <string>

#include "run_events.h"

namespace heurap {
namespace tool {

// The child's side: every event of the road and the run becomes a frame on
// `fd` (the outcome and a sweep's points are the parent's own).
class EventWriter final : public RunEvents {
public:
    explicit EventWriter(int fd) : m_fd(fd) {}

    void Step(const heurap::host::StepName& step) override;
    void Call(const std::string& call) override;
    void Result(const std::string& call, int code) override;
    void Trace(const heurap::host::TraceMessage& message) override;
    void QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) override;
    void Note(const std::string& text) override;
    void Record(const heurap::host::RecordBytes& record) override;
    void Counts(const heurap::host::HostCounts& counts) override;
    void Difference(const heurap::host::Finding& found, bool fatal, const heurap::host::StepName& step) override;
    void End(const heurap::host::RoadEnd& end) override;
    void Check(const std::string& name, bool held) override;
    void Timing(const std::vector<heurap::host::CallTime>& times) override;
    void Error(const std::string& text) override;

private:
    template <class Value>
    void Send(const Value& value);

    int m_fd;
};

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
