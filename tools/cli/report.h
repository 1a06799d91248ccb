// What heurap-host prints: the road's events as they arrive (from the child
// that runs the module, or from the road in this process), then the outcome
// as this process saw it, a crash or a hang included. One report per --format.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "heurap_road/load_driver.h"
#include "heurap_road/road_observer.h"
#include "options.h"

namespace heurap {
namespace tool {

// How a run ended, as the process that watched it saw it.
struct RunOutcome {
    enum class Status { Passed, Failed, Crashed, Hung, Interrupted };
    Status status = Status::Passed;
    std::string step;  // the call the road stopped in ("" when it went all the way)
    int signal = 0;    // for a crash, or the tool's signal when interrupted
    std::string text;  // the outcome line, without "heurap-host: "
    bool fault_reached = true;
};

const char* StatusName(RunOutcome::Status status);

// The median time of one kind of module call over the repetitions.
using StepTime = heurap::host::CallTime;

class Report : public heurap::host::RoadObserver {
public:
    // The road ended; what matters to the report is the Outcome that follows.
    void End(const heurap::host::RoadEnd&) override {}
    // The run is over: the road's end, or a crash or hang seen from outside.
    virtual void Outcome(const RunOutcome& outcome) = 0;
    // One point of a sweep (instead of the road's events and Outcome).
    virtual void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) = 0;
    // The sweep is over.
    virtual void SweepEnd(std::size_t passed, std::size_t failed) = 0;
    // Per-call times, before the Outcome (with --verbose or in JSON).
    virtual void Timing(const std::vector<StepTime>& times) = 0;
};

// The report for the options' --format, --quiet and --trace-only.
std::unique_ptr<Report> MakeReport(const Options& options);

}  // namespace tool
}  // namespace heurap
