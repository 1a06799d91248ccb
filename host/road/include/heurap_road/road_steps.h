// The road as one table: every call a host makes into the module, in order,
// with what the module must answer. A step holds the call itself (a small
// callable, since calls are code) and, as plain values, the object it is
// made on, the object it creates or releases (road_objects.h), the result it
// must give and the lines it must write (from a GoldenLines set). What the
// module holds on the host after it, the live-object answer and the count a
// release leaves follow from the objects alive. The road driver runs the
// table and compares; changing what the module must do means changing a
// value here or in the golden set, never the driver.
//
//   for (const heurap::host::RoadStep& step : heurap::host::RoadSteps(golden)) ...
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "heurap_road/call_oracle.h"
#include "heurap_road/golden_lines.h"
#include "heurap_road/road_objects.h"
#include "heurap_road/road_state.h"

namespace heurap {
namespace host {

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
    // The object the host calls on (RoadObject::Module for the entry
    // points) and the module's operation, which names a crash
    // ("CreateInstance"); together the step's id ("factory.CreateInstance").
    RoadObject on = RoadObject::Module;
    std::string call;
    // The object the call hands out, kept under this name after a success
    // (RoadObject::Module: none). A success must hand out an object, a
    // failure must not.
    RoadObject creates = RoadObject::Module;
    // The call is a release of `on`: the object is let go of before the
    // call, and the count the call returns must be the handles of the same
    // module object still held.
    bool release = false;
    // A careless host's call, made only with the misuse steps.
    bool misuse = false;
    // Whether the step runs beyond that (`on` held, and misuse allowed);
    // null: always.
    Guard when;
    // The call as the report shows its result; null: no result is shown.
    Text label;
    // Runs before the call (shows a record's bytes, builds an argument, so
    // that the call itself allocates nothing of the host's); may be null.
    std::function<void(RoadState&)> before;
    // The call itself; a call that hands out an object sets state.handed.
    std::function<int(RoadState&)> run;
    // Shown right after the result; may be null.
    std::function<void(RoadState&, int result)> note;
    // Checks of the call's out-values beyond the result, and the release of
    // what a misbehaving module handed out anyway; may be null.
    std::function<void(RoadState&, int result)> then;

    // The result the module must give, and how it is compared; the name of
    // the comparison ("CreateInstance(IAntiPhishingServiceFactory)"; null:
    // the label, or else the call).
    int result = 0;
    ResultRule rule = ResultRule::Exact;
    Text name;
    // The call hands out an object it does not keep (a careless host's
    // creation): as with `creates`, a success must, a failure must not.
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

    // What holds after the call: its lines (with those of the steps before
    // it that check none), what the module holds on the host (from the
    // objects alive) and the live-object answer, compared under the step's
    // name ("after X: ...") or, for a step that closes a group of steps
    // checked together, the group's ("misuse of the service").
    bool check_lines = false;
    std::vector<ExpectedLine> lines;
    bool check_holdings = false;
    bool check_live = false;
    Text group;

    // The step's id: "http_session.GetVerdict".
    const char* Object() const { return ObjectId(on); }
    bool HandsOut() const { return out_object || creates != RoadObject::Module; }
    bool Checks() const { return check_lines || check_holdings || check_live; }
    // After the call: what a success handed out is kept under `creates`;
    // what a failure left behind is never touched.
    void Keep(RoadState& state, int result) const {
        if (creates != RoadObject::Module) state.Held(creates) = result >= 0 ? state.handed : nullptr;
    }
    // Whether the step runs on `state`: its object held, misuse steps only
    // with misuse, and its guard.
    bool RunsOn(const RoadState& state) const {
        return (on == RoadObject::Module || state.Held(on) != nullptr) && (!misuse || state.settings.misuse) &&
               (!when || when(state));
    }

    // What the call must give, under a fault or not (call_oracle.h); a
    // release's count is held apart, its result here is 0.
    CallRule Rule() const {
        CallRule oracle;
        oracle.success = release ? 0 : result;
        oracle.lines = lines;
        oracle.never_fails = never_fails || rule == ResultRule::Always;
        oracle.site = failure;
        oracle.may_report_reset = release;
        return oracle;
    }
};

// The road with the module's lines from `golden`, in order.
std::vector<RoadStep> RoadSteps(const GoldenLines& golden);

// "0x9cca5603 (IAllocator)" for the ids the road meets, "0x12345678" otherwise.
std::string InterfaceName(unsigned iid);

}  // namespace host
}  // namespace heurap
