// The run's events passed on unchanged to a target (none: dropped), for the
// participants that follow a run between its source and its report: one
// overrides the events it looks at or changes and calls the base for the
// rest.
#pragma once

#include "run_events.h"

namespace heurap {
namespace tool {

class ForwardingEvents : public RunEvents {
public:
    // `target` may be null.
    explicit ForwardingEvents(RunEvents* target) : m_target(target) {}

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

private:
    RunEvents* m_target;
};

}  // namespace tool
}  // namespace heurap
