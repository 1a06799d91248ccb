// What the road driver hands to its observer along the road: the steps, the
// host calls the module made since the previous step (trace lines with level,
// sizes and exact bytes; declined messages; tracer faults and the host
// tracer's own protocol violations; lookups), the host's counts, and the
// first difference from what the module must do.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "heurap_host/host.h"
#include "heurap_road/road_observer.h"

namespace heurap {
namespace host {

// What the host tracer received during one step.
struct StepTrace {
    std::vector<TraceMessage> messages;    // finished messages, in order
    std::vector<unsigned> prepare_levels;  // levels of the PrepareMsg calls that began a message
    std::vector<unsigned> prepare_sizes;   // their sizes, in order
    std::vector<std::string> faults;       // protocol faults the tracer noticed
    std::size_t open_messages = 0;         // messages begun and not submitted, now
};

class RoadRecorder {
public:
    // The first road on the calling thread (`place`'s default) is shown in
    // full; any other reports only its differences, the calls it makes on
    // the calling thread (which name a crash) and, with `every_line`, its lines.
    RoadRecorder(Host& host, RoadObserver& observer, bool verbose, RoadPlace place = {}, bool every_line = false);

    // A step begins: the call `call` on `object`, with the title that begins
    // a section of the report ("" continues the section before).
    void Step(const std::string& object, const std::string& call, const std::string& title);
    void Call(const std::string& call);
    void Line(const std::string& text) {
        if (m_full) m_observer.Note(text);
    }
    // A record's bytes: its note, then the record itself.
    void Record(const RecordBytes& record) {
        if (!m_full) return;
        m_observer.Note(record.Note());
        m_observer.Record(record);
    }
    void Result(const std::string& call, int code) {
        if (m_full) m_observer.Result(call, code);
    }
    // Reports and returns what the tracer and the locator received since the
    // last call, and forgets the tracer's records of it.
    StepTrace TakeTrace();
    void End(const RoadEnd& end) {
        if (m_full) m_observer.End(end);
    }
    void PrintCounts() {
        if (m_full) m_observer.Counts(m_host.Counts());
    }
    // Records a difference found by the check mode, or (`fatal`) a
    // misbehaviour that fails the run in every mode; the first one recorded is
    // the run's reason. Beyond the first road on the calling thread the
    // reason begins with the road, the thread and the step.
    void Fail(const Finding& found, bool fatal = false);
    // Takes over the first failure of another road (already reported by it).
    void Adopt(const RoadRecorder& other);
    void Check(const std::string& name, bool held) {
        if (m_full) m_observer.Check(name, held);
    }
    RoadObserver* Observer() const { return &m_observer; }
    // The road's number from now on.
    void SetRoad(std::size_t road) { m_step.place.road = road; }
    // Failures recorded so far.
    std::size_t Failures() const { return m_failures; }

    bool Failed() const { return !m_first_failure.empty(); }
    const Finding& FirstFailure() const { return m_first_failure; }
    bool FirstFailureFatal() const { return m_first_fatal; }
    // The module call in progress when the first failure was recorded.
    const std::string& FirstFailureCall() const { return m_first_failure_call; }

private:
    Host& m_host;
    RoadObserver& m_observer;
    bool m_verbose;
    bool m_full;
    bool m_every_line;
    StepName m_step;
    std::size_t m_lookups_seen = 0;
    std::size_t m_allocations_seen = 0;
    std::string m_call;
    Finding m_first_failure;
    std::string m_first_failure_call;
    bool m_first_fatal = false;
    std::size_t m_failures = 0;
};

// One comparison of the check mode: held when no failure was recorded while
// the object lived; reported as it goes out of scope.
class CheckPoint {
public:
    CheckPoint(RoadRecorder& report, std::string name, bool active)
        : m_report(report), m_name(std::move(name)), m_active(active), m_before(report.Failures()) {}
    ~CheckPoint() {
        if (m_active) m_report.Check(m_name, m_report.Failures() == m_before);
    }
    CheckPoint(const CheckPoint&) = delete;
    CheckPoint& operator=(const CheckPoint&) = delete;

private:
    RoadRecorder& m_report;
    std::string m_name;
    bool m_active;
    std::size_t m_before;
};

// The bytes of a record as two-digit hex numbers separated by blanks.
std::string HexBytes(const unsigned char* bytes, std::size_t length);

}  // namespace host
}  // namespace heurap
