// What heurap-host prints: the run's events as they arrive (from the child
// that runs the module, or from the road in this process), then the outcome
// as this process saw it, a crash or a hang included. One report per
// --format; report_factory.h makes the one the options ask for.
#pragma once

#include "run_events.h"

namespace heurap {
namespace tool {

// The base of every report format: the run's events, written out as they
// come. A format overrides the events it shows; the road's end matters to it
// only through the Outcome that follows, and a sweep shows its points instead
// of the road's events.
class Report : public RunEvents {};

}  // namespace tool
}  // namespace heurap
