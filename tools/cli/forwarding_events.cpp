// The forwarding base of the run's events: each event to every target, in order.
#include "forwarding_events.h"

namespace heurap {
namespace tool {

using heurap::host::StepName;

template <class Event, class... Args>
void ForwardingEvents::Forward(Event event, const Args&... args) {
    for (RunEvents* target : m_targets) (target->*event)(args...);
}

void ForwardingEvents::Step(const StepName& step) { Forward(&RunEvents::Step, step); }
void ForwardingEvents::Call(const std::string& call) { Forward(&RunEvents::Call, call); }
void ForwardingEvents::Result(const std::string& call, int code) { Forward(&RunEvents::Result, call, code); }
void ForwardingEvents::Trace(const heurap::host::TraceMessage& message) { Forward(&RunEvents::Trace, message); }
void ForwardingEvents::QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) {
    Forward(&RunEvents::QuietTrace, message, place);
}
void ForwardingEvents::Note(const std::string& text) { Forward(&RunEvents::Note, text); }
void ForwardingEvents::Record(const heurap::host::RecordBytes& record) { Forward(&RunEvents::Record, record); }
void ForwardingEvents::Counts(const heurap::host::HostCounts& counts) { Forward(&RunEvents::Counts, counts); }
void ForwardingEvents::Difference(const heurap::host::Finding& found, bool fatal, const StepName& step) {
    Forward(&RunEvents::Difference, found, fatal, step);
}
void ForwardingEvents::End(const heurap::host::RoadEnd& end) { Forward(&RunEvents::End, end); }
void ForwardingEvents::Check(const std::string& name, bool held) { Forward(&RunEvents::Check, name, held); }
void ForwardingEvents::Timing(const std::vector<heurap::host::CallTime>& times) { Forward(&RunEvents::Timing, times); }
void ForwardingEvents::Error(const std::string& text) { Forward(&RunEvents::Error, text); }
void ForwardingEvents::Outcome(const RunOutcome& outcome) { Forward(&RunEvents::Outcome, outcome); }
void ForwardingEvents::Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) {
    Forward(&RunEvents::Point, sweep, point, outcome);
}
void ForwardingEvents::SweepEnd(std::size_t passed, std::size_t failed) {
    Forward(&RunEvents::SweepEnd, passed, failed);
}

}  // namespace tool
}  // namespace heurap
