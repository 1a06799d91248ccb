// The parent's watch over a run: what it keeps, and the outcome it makes of it.
#include "run_watch.h"

#include <signal.h>

#include "trace_lines.h"

namespace heurap {
namespace tool {

void RunWatch::Step(const heurap::host::StepName& step) {
    m_object = step.object;
    ForwardingEvents::Step(step);
}

std::string RunWatch::CallId() const {
    // A call of the step's own object; the host's own steps and the calls
    // that name their object already ("the threads' session calls") stand alone.
    if (m_object.empty() || m_object == "host" || m_call.find(' ') != std::string::npos) return m_call;
    return m_object + "." + m_call;
}

void RunWatch::Call(const std::string& call) {
    m_call = call;
    ForwardingEvents::Call(call);
}

void RunWatch::Trace(const heurap::host::TraceMessage& message) {
    if (m_trace_file != nullptr) WriteTraceLine(m_trace_file, message);
    ForwardingEvents::Trace(message);
}

void RunWatch::QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) {
    if (m_trace_file != nullptr) WriteTraceLine(m_trace_file, message);
    ForwardingEvents::QuietTrace(message, place);
}

void RunWatch::End(const heurap::host::RoadEnd& end) {
    m_ended = true;
    m_end = end;
    ForwardingEvents::End(end);
}

void RunWatch::Error(const std::string& text) { m_error = text; }

RunOutcome RunWatch::Outcome() const {
    RunOutcome outcome;
    outcome.status =
        m_end.status == heurap::host::RoadEnd::Status::Passed ? RunOutcome::Status::Passed : RunOutcome::Status::Failed;
    outcome.step = m_end.step;
    outcome.text = m_end.text;
    outcome.found = m_end.found;
    outcome.fault_reached = m_end.fault_reached;
    return outcome;
}

RunOutcome RunWatch::Outcome(const ChildEnd& child, unsigned timeout_seconds) const {
    if (child.kind == ChildEnd::Kind::Exited && m_ended && m_error.empty()) return Outcome();
    RunOutcome outcome;
    const std::string call = CallId();
    outcome.step = call;
    switch (child.kind) {
        case ChildEnd::Kind::TimedOut:
            outcome.status = RunOutcome::Status::Hung;
            outcome.found.got = "no progress within " + std::to_string(timeout_seconds) +
                                (timeout_seconds == 1 ? " second" : " seconds") + " (a hang)";
            outcome.text = outcome.found.got + " during: " + call;
            if (!child.thread_calls.empty()) outcome.text += " (" + child.thread_calls + ")";
            break;
        case ChildEnd::Kind::Signaled:
            outcome.status = RunOutcome::Status::Crashed;
            outcome.signal = child.signal;
            outcome.found.got = "signal " + std::to_string(child.signal) +
                                (child.signal == SIGABRT   ? " (an abort)"
                                 : child.signal == SIGKILL ? " (killed)"
                                                           : " (a crash)");
            outcome.text = outcome.found.got + " during: " + call;
            if (!child.crash.empty()) outcome.text += ", " + child.crash;
            break;
        case ChildEnd::Kind::Interrupted:
            outcome.status = RunOutcome::Status::Interrupted;
            outcome.signal = child.signal;
            outcome.found.got = std::string("interrupted by ") + (child.signal == SIGINT ? "SIGINT" : "SIGTERM");
            outcome.text = outcome.found.got + " during: " + call + "; the module's process was killed";
            break;
        case ChildEnd::Kind::Exited:
            // Ended without finishing the road: exit() inside the module, or a
            // sanitizer's report.
            outcome.status = RunOutcome::Status::Crashed;
            outcome.found.got = "the module's process ended with exit status " + std::to_string(child.status);
            outcome.text = outcome.found.got + " during: " + call;
            break;
    }
    outcome.found.expected = "the end of " + (call.empty() ? std::string("the road") : call);
    return outcome;
}

}  // namespace tool
}  // namespace heurap
