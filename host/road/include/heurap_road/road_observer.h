// What the road driver reports as it goes, one event at a time, so that a
// report (text, TAP, JSON), a pipe to a parent process or a test can follow
// the road without the driver knowing which. Every event does nothing unless
// overridden: an observer overrides the events it follows.
#pragma once

#include <string>

#include "heurap_host/host.h"
#include "heurap_host/trace_record.h"
#include "heurap_road/finding.h"
#include "heurap_road/record_bytes.h"
#include "heurap_road/step_name.h"

namespace heurap {
namespace host {

// Where a road ended.
struct RoadEnd {
    enum class Status { Passed, Failed };
    Status status = Status::Passed;
    // The call at which the road stopped ("" when it went all the way).
    std::string step;
    // The result of that call.
    int result = 0;
    // The outcome line ("road complete, ...", "road stopped at ...", or the
    // first failure).
    std::string text;
    // A failed road's reason as data: the first difference's got and
    // expected, or (a step failing without an injected fault) the text as got.
    Finding found;
    // False when an injected fault was never reached (a sweep ends there).
    bool fault_reached = true;
};

class RoadObserver {
public:
    virtual ~RoadObserver() = default;

    // A step of the road begins: a call of the table, or one of the host's
    // own steps (load, unload); its title, when it has one, begins a section
    // of the report.
    virtual void Step(const StepName& step) { (void)step; }
    // The module is about to be called through `call` (a crash is named by it).
    virtual void Call(const std::string& call) { (void)call; }
    // What a host call returned.
    virtual void Result(const std::string& call, int code) {
        (void)call;
        (void)code;
    }
    // A line the host accepted: level, the sizes asked for, the exact bytes.
    virtual void Trace(const TraceMessage& message) { (void)message; }
    // A line the host accepted on a road not shown in full (a repetition
    // after the first, a thread's road), for a log of every line.
    virtual void QuietTrace(const TraceMessage& message, const RoadPlace& place) {
        (void)message;
        (void)place;
    }
    // Any other observation of the step (a declined message, a record's bytes).
    virtual void Note(const std::string& text) { (void)text; }
    // A record's bytes before or after the call that fills it, as data; it
    // follows the Note that shows them (record.Note()).
    virtual void Record(const RecordBytes& record) { (void)record; }
    // The host's references and blocks now.
    virtual void Counts(const HostCounts& counts) { (void)counts; }
    // A difference from what the module must do, found in `step` (`fatal`:
    // one that fails the run in every mode, not only under the check mode).
    // Its reason, `found.Text()`, names the road and the thread at the front
    // of `found.got` when it is not the first road on the calling thread.
    virtual void Difference(const Finding& found, bool fatal, const StepName& step) {
        (void)found;
        (void)fatal;
        (void)step;
    }
    // The road is over.
    virtual void End(const RoadEnd& end) { (void)end; }
    // One comparison of the check mode (a step's result, lines, counts or
    // live-object answer) and whether it held; one that did not also comes
    // as a Difference. For the reports that count checks.
    virtual void Check(const std::string& name, bool held) {
        (void)name;
        (void)held;
    }
};

}  // namespace host
}  // namespace heurap
