// Runs the road the command line asks for: once, --repeat times in one
// process (every road checked as the first), or with --threads threads of
// --repeat roads each over one host, factory and service; the first road is
// reported in full, the others by their differences (and, for a trace file,
// their lines); the time of every module call is measured and its median
// reported.
#pragma once

#include <memory>

#include "heurap_road/road_input.h"
#include "options.h"
#include "run_events.h"

namespace heurap {
namespace tool {

// The page and the message every road of the run shares.
using RoadInputs = std::shared_ptr<const heurap::host::RoadInput>;

// Returns the exit status: 0 when every road passed, 1 otherwise.
int RunRoads(const Options& options, const heurap::host::RoadSettings& settings, const RoadInputs& inputs,
             RunEvents& observer);

}  // namespace tool
}  // namespace heurap
