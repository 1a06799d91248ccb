// The run's events passed on unchanged to any number of targets (none: they
// are dropped), for the participants that follow a run between its source and
// its reports: one overrides the events it looks at or changes and calls the
// base for the rest. This is the one list of every event besides the
// interface itself and the pipe's encoding of them.
#pragma once

#include <vector>

#include "run_events.h"

namespace heurap {
namespace tool {

class ForwardingEvents : public RunEvents {
public:
    // `target` may be null: no target yet.
    explicit ForwardingEvents(RunEvents* target = nullptr) { AddTarget(target); }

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
    void Outcome(const RunOutcome& outcome) override;
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override;
    void SweepEnd(std::size_t passed, std::size_t failed) override;

protected:
    // One more target, fed every event after those before it (null: none).
    void AddTarget(RunEvents* target) {
        if (target != nullptr) m_targets.push_back(target);
    }

private:
    // Calls `event` with `args` on every target, in order.
    template <class Event, class... Args>
    void Forward(Event event, const Args&... args);

    std::vector<RunEvents*> m_targets;
};

}  // namespace tool
}  // namespace heurap
