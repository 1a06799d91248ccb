// What the road driver hands its observer, and what it remembers of the differences.
#include "road_recorder.h"

#include <cstdio>

#include "heurap_host/known_interfaces.h"
#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "heurap_road/road_steps.h"

namespace heurap {
namespace host {

// Passes a road's steps, calls, trace records and differences to the observer, and keeps what the
// end of the run needs to know about the first failure. Step sets the current place in the table,
// Call sets the module call in progress, and TakeTrace empties the host tracer, so what it returns
// belongs to the calls made since it last ran. Fail reads the state those methods left behind, so
// a step must be announced before its differences are recorded. Adopt folds another recorder's
// outcome into this one.
std::string InterfaceName(unsigned iid) {
    const KnownInterface* known = FindKnownInterface(iid);
    if (known == nullptr) return HexWord(iid);
    return HexWord(iid) + " (" + known->name + ")";
}

std::string HexBytes(const unsigned char* bytes, std::size_t length) {
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < length; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        // The blank goes before each byte except the first, so the text has no trailing one: the
        // bytes 01 and ab give "01 ab".
        if (i != 0) out += ' ';
        out += digits;
    }
    return out;
}

// How much is shown is settled here once. A later SetRoad changes the place that findings name,
// but not m_full.
RoadRecorder::RoadRecorder(Host& host, RoadObserver& observer, bool verbose, RoadPlace place, bool every_line)
    : m_host(host),
      m_observer(observer),
      m_verbose(verbose),
      m_full(place.road == 1 && place.thread == 0),
      m_every_line(every_line) {
    m_step.place = place;
}

void RoadRecorder::Step(const std::string& object, const std::string& call, const std::string& title) {
    m_step.object = object;
    m_step.call = call;
    m_step.title = title;
    if (m_full) m_observer.Step(m_step);
}

// The name is kept on every thread, because Fail copies it as the call of the first failure.
void RoadRecorder::Call(const std::string& call) {
    m_call = call;
    if (m_step.place.thread == 0) m_observer.Call(call);
}

// Copies all records out before clearing them, so a record is handed out once.
StepTrace RoadRecorder::TakeTrace() {
    StepTrace step;
    const std::vector<TraceCall> calls = m_host.tracer.Calls();
    const std::vector<TraceMessage> messages = m_host.tracer.Messages();
    const std::vector<std::string> faults = m_host.tracer.Faults();
    const std::vector<std::string> violations = m_host.tracer.HostViolations();
    m_host.tracer.ClearRecords();
    std::size_t next_message = 0;
    for (const TraceCall& call : calls) {
        if (call.kind == TraceCall::Kind::Prepare) {
            step.prepare_levels.push_back(call.level);
            step.prepare_sizes.push_back(call.size);
            if (call.result != 0) {
                Line("trace [" + std::to_string(call.level) + "] declined by the host: PrepareMsg(" +
                     std::to_string(call.level) + ", size " + std::to_string(call.size) + ") -> " +
                     ResultText(call.result));
            }
        } else if (call.kind == TraceCall::Kind::Trace && call.result == 0 && next_message < messages.size()) {
            // Only a Trace call that returned 0 has a finished message, so the two lists are
            // walked with separate indexes. With calls failed, ok, ok, the second call takes
            // message 0 and the third message 1.
            const TraceMessage& message = messages[next_message++];
            if (m_full) {
                m_observer.Trace(message);
            } else if (m_every_line) {
                m_observer.QuietTrace(message, m_step.place);
            }
            step.messages.push_back(message);
        }
    }
    for (const std::string& fault : faults) {
        Line("host tracer fault: " + fault);
        step.faults.push_back(fault);
    }
    // A host that breaks the trace protocol itself (a refusal handing back a
    // smaller block) is named in the step where it did, as no fault of the
    // module's: what the module wrote into the block it held is the host's doing.
    for (const std::string& violation : violations) {
        Line("the host's own protocol violation, not a fault of the module: " + violation);
    }
    step.open_messages = m_host.tracer.OpenMessages();

    if (m_verbose) {
        const std::vector<LookupRecord> lookups = m_host.locator.LookupLog();
        // The lookup log is not cleared, so an index remembers what was shown: with 3 seen and 5
        // logged, lookups 4 and 5 are noted.
        for (std::size_t i = m_lookups_seen; i < lookups.size(); ++i) {
            Line("host lookup " + std::to_string(i + 1) + ": GetInterface(" + InterfaceName(lookups[i].iid) + ") -> " +
                 ResultText(lookups[i].result) + (lookups[i].null_pointer ? ", no pointer" : ""));
        }
        m_lookups_seen = lookups.size();
        const std::size_t allocations = m_host.allocator.AllocateCalls();
        if (allocations != m_allocations_seen) {
            Line("host allocations: " + std::to_string(allocations - m_allocations_seen) + " (calls so far " +
                 std::to_string(allocations) + ", failed so far " +
                 std::to_string(m_host.allocator.FailedAllocations()) + ")");
        }
        m_allocations_seen = allocations;
    }
    return step;
}

// The count rises for each difference, which is what CheckPoint compares, while the reason, its
// fatal flag and its call stay those of the first.
void RoadRecorder::Fail(const Finding& found, bool fatal) {
    const std::string where = m_step.place.Describe();
    const Finding reason = where.empty() ? found : found.Within(where + " (" + m_step.Id() + "): ");
    ++m_failures;
    if (m_first_failure.empty()) {
        m_first_failure = reason;
        m_first_fatal = fatal;
        m_first_failure_call = m_call;
    }
    m_observer.Difference(reason, fatal, m_step);
}

void RoadRecorder::Adopt(const RoadRecorder& other) {
    if (!other.Failed()) return;
    // The counts add up even when this recorder already has a first failure of its own.
    m_failures += other.m_failures;
    if (!m_first_failure.empty()) return;
    m_first_failure = other.m_first_failure;
    m_first_fatal = other.m_first_fatal;
    m_first_failure_call = other.m_first_failure_call;
}

}  // namespace host
}  // namespace heurap
