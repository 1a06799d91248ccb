// The parent's view of a run: passes the events on to the report (and every
// accepted line to the --trace-file), and remembers what the outcome needs:
// the call in progress, the road's end, a failure of the tool (which it keeps
// from the report).
#pragma once

#include <cstdio>
#include <string>

#include "child_process.h"
#include "forwarding_events.h"

namespace heurap {
namespace tool {

class RunWatch final : public ForwardingEvents {
public:
    // `report` may be null (a sweep point reports only its outcome);
    // `trace_file` may be null.
    RunWatch(RunEvents* report, std::FILE* trace_file) : ForwardingEvents(report), m_trace_file(trace_file) {}

    void Step(const heurap::host::StepName& step) override;
    void Call(const std::string& call) override;
    void Trace(const heurap::host::TraceMessage& message) override;
    void QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) override;
    void End(const heurap::host::RoadEnd& end) override;
    void Error(const std::string& text) override;

    // The outcome of a run in this process (--no-fork).
    RunOutcome Outcome() const;
    // The outcome of a run in a child that ended as `child` says.
    RunOutcome Outcome(const ChildEnd& child, unsigned timeout_seconds) const;
    // Set when the tool itself failed where the road ran (exit status 3).
    const std::string& ToolError() const { return m_error; }

private:
    // The call in progress qualified by its object ("http_session.GetVerdict").
    std::string CallId() const;

    std::FILE* m_trace_file;
    std::string m_call = "load";
    std::string m_object = "module";  // the object of the step in progress, to qualify m_call
    bool m_ended = false;
    heurap::host::RoadEnd m_end;
    std::string m_error;
};

}  // namespace tool
}  // namespace heurap
