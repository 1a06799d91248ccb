// The report as TAP version 13: one test point per step of the road, per
// check of the check mode that held and per difference, a closing point for the outcome (or one per fault point of a
// sweep), YAML diagnostics on every "not ok", and the plan at the end.
#pragma once

#include <memory>

#include "report.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeTapReport(const Options& options);

}  // namespace tool
}  // namespace heurap
