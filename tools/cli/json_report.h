// The report as one JSON document on standard output, written when the run
// is over (so a crash or a hang still gives a complete document): the module,
// the options, every step with its calls, results, trace lines and counts,
// the faults injected, per-call times, and the outcome.
#pragma once

#include <memory>

#include "report.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeJsonReport(const Options& options);

}  // namespace tool
}  // namespace heurap
