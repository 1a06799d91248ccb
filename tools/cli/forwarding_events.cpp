// The forwarding base of the run's events: each event to the target, if any.
#include "forwarding_events.h"

namespace heurap {
namespace tool {

using heurap::host::StepName;

void ForwardingEvents::Step(const StepName& step) {
    if (m_target != nullptr) m_target->Step(step);
}
void ForwardingEvents::Call(const std::string& call) {
    if (m_target != nullptr) m_target->Call(call);
}
void ForwardingEvents::Result(const std::string& call, int code) {
    if (m_target != nullptr) m_target->Result(call, code);
}
void ForwardingEvents::Trace(const heurap::host::TraceMessage& message) {
    if (m_target != nullptr) m_target->Trace(message);
}
void ForwardingEvents::QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) {
    if (m_target != nullptr) m_target->QuietTrace(message, place);
}
void ForwardingEvents::Note(const std::string& text) {
    if (m_target != nullptr) m_target->Note(text);
}
void ForwardingEvents::Record(const heurap::host::RecordBytes& record) {
    if (m_target != nullptr) m_target->Record(record);
}
void ForwardingEvents::Counts(const heurap::host::HostCounts& counts) {
    if (m_target != nullptr) m_target->Counts(counts);
}
void ForwardingEvents::Difference(const heurap::host::Finding& found, bool fatal, const StepName& step) {
    if (m_target != nullptr) m_target->Difference(found, fatal, step);
}
void ForwardingEvents::End(const heurap::host::RoadEnd& end) {
    if (m_target != nullptr) m_target->End(end);
}
void ForwardingEvents::Check(const std::string& name, bool held) {
    if (m_target != nullptr) m_target->Check(name, held);
}
void ForwardingEvents::Timing(const std::vector<heurap::host::CallTime>& times) {
    if (m_target != nullptr) m_target->Timing(times);
}
void ForwardingEvents::Error(const std::string& text) {
    if (m_target != nullptr) m_target->Error(text);
}
void ForwardingEvents::Outcome(const RunOutcome& outcome) {
    if (m_target != nullptr) m_target->Outcome(outcome);
}
void ForwardingEvents::Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) {
    if (m_target != nullptr) m_target->Point(sweep, point, outcome);
}
void ForwardingEvents::SweepEnd(std::size_t passed, std::size_t failed) {
    if (m_target != nullptr) m_target->SweepEnd(passed, failed);
}

}  // namespace tool
}  // namespace heurap
