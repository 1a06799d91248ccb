// The one event interface of heurap-host, from the road to every report: the
// road's own events (RoadObserver: steps, calls, results, lines, notes,
// counts, differences, checks, the road's end) and the run's (the call
// times, a failure of the tool, the outcome, a sweep's points and its end).
// The driver, the pipe between the child and the parent, the run's watch and
// every report format speak it; every event does nothing unless overridden,
// so a participant overrides only what it follows, and adding an event is
// one method here (and its line in the forwarding base and the pipe).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "heurap_road/call_times.h"
#include "heurap_road/road_observer.h"
#include "options.h"
#include "run_outcome.h"

namespace heurap {
namespace tool {

class RunEvents : public heurap::host::RoadObserver {
public:
    // Per-call times, before the Outcome (with --verbose or in JSON).
    virtual void Timing(const std::vector<heurap::host::CallTime>& times) { (void)times; }
    // The tool failed where the road runs; the run is over.
    virtual void Error(const std::string& text) { (void)text; }
    // The run is over: the road's end, or a crash or hang seen from outside.
    virtual void Outcome(const RunOutcome& outcome) { (void)outcome; }
    // One point of a sweep (instead of the road's events and Outcome).
    virtual void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) {
        (void)sweep;
        (void)point;
        (void)outcome;
    }
    // The sweep is over.
    virtual void SweepEnd(std::size_t passed, std::size_t failed) {
        (void)passed;
        (void)failed;
    }
};

}  // namespace tool
}  // namespace heurap
