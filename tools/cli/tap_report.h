// The report as TAP version 13, one "not ok" per fault: the test points are
// the check mode's comparisons (ok or not ok); a step is a comment line
// before its checks; a difference found outside any comparison, a crash, a
// hang or an interruption is a point of its own; the plan comes at the end,
// and the outcome is a comment after it that adds no second "not ok" for a
// fault already reported. Every "not ok" has YAML diagnostics with the
// message, got and expected, the qualified step id and the call. Point names
// hold no path of the machine (the paths are in the YAML); '#' and '\' in a
// name are escaped as TAP 13 says. A sweep has one point per fault point.
#pragma once

#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeTapReport(const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
