// The report as JUnit XML, the shape most CI servers show as test results:
// a testsuites root; one testsuite per road (per road and thread under
// --threads, per fault point for a sweep); one testcase per step, named by
// its qualified step id and title without machine paths, with the step's
// calls, lines and notes as its system-out. A difference is a failure (the
// reason as its message, then got and expected in its text); a crash, a hang
// or an interruption is an error of the step it happened in. Written when
// the run is over, so a crash or a hang still gives a complete document.
#pragma once

#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeJunitReport(const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
