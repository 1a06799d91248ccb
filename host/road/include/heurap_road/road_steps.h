// The road as one table: every call a host makes into the module, in order,
// with what the module must answer. A step holds the call itself (a small
// callable, since calls are code) and, as plain values, the result it must
// give, the lines it must write (from a GoldenLines set), the references and
// blocks the module holds on the host after it, the live-object answer and,
// for a release, the count it must leave. The road driver runs the table and
// compares; changing what the module must do means changing a value here or
// in the golden set, never the driver.
//
//   for (const heurap::host::RoadStep& step : heurap::host::RoadSteps(golden)) ...
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "heurap_road/call_oracle.h"
#include "heurap_road/golden_lines.h"
#include "heurap_road/road_state.h"

namespace heurap {
namespace host {

// What the module holds on the host over what it held before the road: the
// references on the allocator, the tracer and the locator, and the blocks.
struct Holdings {
    int allocator = 0;
    int tracer = 0;
    int locator = 0;
    std::size_t blocks = 0;
};

// How a step's result is compared.
enum class ResultRule {
    Exact,  // with the check mode and no fault, as its own check point
    Always  // with the check mode, faults or not (session operations never fail)
};

struct RoadStep {
    using Text = std::function<std::string(const RoadState&)>;
    using Guard = std::function<bool(const RoadState&)>;

    // Begins a step of the report ("== title"); null: continues the one before.
    Text title;
    // Whether the step runs; null: always.
    Guard when;
    // The object the host calls on ("http_session"; "module" for the entry
    // points) and the module's operation, which names a crash ("CreateInstance").
    std::string object = "module";
    std::string call;
    // The call as the report shows its result; null: no result is shown.
    Text label;
    // Runs before the call (shows a record's bytes, builds an argument, so
    // that the call itself allocates nothing of the host's); may be null.
    std::function<void(RoadState&)> before;
    // The call itself.
    std::function<int(RoadState&)> run;
    // Shown right after the result; may be null.
    std::function<void(RoadState&, int result)> note;
    // Checks of the call's out-values beyond the result, and the release of
    // what a misbehaving module handed out anyway; may be null.
    std::function<void(RoadState&, int result)> then;

    // The result the module must give, and how it is compared; the name of
    // the comparison ("CreateInstance(IAntiPhishingServiceFactory)").
    int result = 0;
    ResultRule rule = ResultRule::Exact;
    Text name;
    // The call hands out an object (`made`): a success must, a failure must not.
    bool out_object = false;
    // A failure stops the main road here (the outcome names the call).
    bool stops_road = false;
    // The call never fails, whatever the fault (as ResultRule::Always).
    bool never_fails = false;
    // Where its failure writes its one level-300 line.
    FailureSite failure = FailureSite::None;
    // The answer is the whole module's (its live objects): not compared when
    // other roads share the module.
    bool whole_module = false;

    // What holds after the call, under the name `after` ("after X: ...").
    Text after;
    bool check_lines = false;
    std::vector<ExpectedLine> lines;
    // What the module holds then follows from the objects alive (HeldBy).
    bool check_holdings = false;
    bool check_live = false;
    int live = 0;  // the module's oruCanUnloadModule() answer
    bool live_before_holdings = false;
    // A release: the count it must leave (negative: not a release).
    int count = -1;

    // What the call must give, under a fault or not (call_oracle.h); a
    // release's count is held to `count` apart, its result here is 0.
    CallRule Rule() const {
        CallRule oracle;
        oracle.success = count >= 0 ? 0 : result;
        oracle.lines = lines;
        oracle.never_fails = never_fails || rule == ResultRule::Always;
        oracle.site = failure;
        oracle.may_report_reset = count >= 0;
        return oracle;
    }
};

// The road with the module's lines from `golden`, in order.
std::vector<RoadStep> RoadSteps(const GoldenLines& golden);

// What the module holds on the host, over what it held before the road,
// while the objects `state` holds are alive.
Holdings HeldBy(const RoadState& state);

// "0x9cca5603 (IAllocator)" for the ids the road meets, "0x12345678" otherwise.
std::string InterfaceName(unsigned iid);

}  // namespace host
}  // namespace heurap
