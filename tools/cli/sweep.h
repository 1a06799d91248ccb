// --sweep alloc|lookup|heap: the road once per fault point, each in a child
// of its own, from point 1 until the fault is never reached, with the check
// mode's fault rules at every point; one report point per fault point and a
// closing "N passed, M failed".
#pragma once

#include <cstdio>

#include "options.h"
#include "road_runs.h"
#include "run_events.h"

namespace heurap {
namespace tool {

// Every point's accepted lines go to `trace_file` (null: nowhere). Returns
// the exit status: kPassed when every point passed, kMisbehaved when one
// failed, kToolFailure when the tool itself failed (its one-line reason is
// then printed).
int RunSweep(const Options& options, const heurap::host::RoadSettings& settings, const RoadInputs& inputs,
             RunEvents& report, std::FILE* trace_file);

}  // namespace tool
}  // namespace heurap
