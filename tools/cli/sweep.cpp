// The sweep: the road once per fault point, each in a child.
#include "sweep.h"

#include "child_process.h"
#include "exit_status.h"
#include "failure_line.h"
#include "run_watch.h"

namespace heurap {
namespace tool {
namespace {

// A sweep that has not ended by then is a module that never stops asking.
constexpr std::size_t kMaxPoints = 100000;

// Sets the one counter that belongs to the sweep kind and leaves the other two as the caller's
// settings have them. RunSweep passes a fresh copy of the settings for every point, so point 2
// never inherits a value written for point 1.
void SetPoint(Sweep sweep, std::size_t point, heurap::host::RoadFaults* faults) {
    switch (sweep) {
        case Sweep::Alloc:
            faults->fail_allocation = point;
            break;
        case Sweep::Lookup:
            faults->fail_lookup = point;
            break;
        case Sweep::Heap:
            faults->fail_heap = point;
            break;
        case Sweep::None:
            break;
    }
}

}  // namespace

int RunSweep(const Options& options, const heurap::host::RoadSettings& settings, const RoadInputs& inputs,
             RunEvents& report, std::FILE* trace_file) {
    std::size_t passed = 0;
    std::size_t failed = 0;
    for (std::size_t point = 1; point <= kMaxPoints; ++point) {
        heurap::host::RoadSettings road = settings;
        road.check = true;
        SetPoint(options.sweep, point, &road.faults);
        // A watch per point: the outcome and the tool error read below belong to this child alone.
        RunWatch watch(nullptr, trace_file);
        const ChildEnd child = RunInChild(
            options.timeout, watch, [&](RunEvents& observer) { return RunRoads(options, road, inputs, observer); });
        // A failure of the tool says nothing about the module, so the sweep ends here with no
        // point and no closing totals.
        if (!watch.ToolError().empty()) {
            PrintFailureLine(watch.ToolError());
            return kToolFailure;
        }
        RunOutcome outcome = watch.Outcome(child, options.timeout);
        // An interrupted point is reported but enters neither total: an interruption at point 4
        // after three passes closes with 3 passed, 0 failed.
        if (outcome.status == RunOutcome::Status::Interrupted) {
            report.Point(options.sweep, point, outcome);
            report.SweepEnd(passed, failed);
            return InterruptedExitStatus(outcome.signal);
        }
        // The conditional picks which counter is incremented. Whatever is not Passed counts as
        // failed, a crash or a timeout included.
        ++(outcome.status == RunOutcome::Status::Passed ? passed : failed);
        // A failed point says how to run it alone.
        if (outcome.status != RunOutcome::Status::Passed) {
            outcome.text += "; reproduce with: " + ReproducingCommand(options, road.faults);
        }
        report.Point(options.sweep, point, outcome);
        // Only a run that came to its end can show that the fault is never reached; one that
        // crashed or timed out may have stopped before it, so the sweep goes on. The unreached
        // point is still reported and counted: if points 1 to 3 reach their fault and 4 passes
        // without it, four points are in the totals.
        const bool ended = outcome.status == RunOutcome::Status::Passed || outcome.status == RunOutcome::Status::Failed;
        if (ended && !outcome.fault_reached) break;
        if (point == kMaxPoints) {
            ++failed;
            RunOutcome endless;
            endless.status = RunOutcome::Status::Failed;
            endless.text = "the fault was still reached at point " + std::to_string(point) + ": the sweep stops";
            endless.found = endless.text;
            report.Point(options.sweep, point + 1, endless);
        }
    }
    report.SweepEnd(passed, failed);
    return failed == 0 ? kPassed : kMisbehaved;
}

}  // namespace tool
}  // namespace heurap
