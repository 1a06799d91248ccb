// The report for a person: "== step" headers, indented calls, lines, counts
// and differences, and the outcome line; with --quiet (on standard output)
// the outcome alone.
#pragma once

#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeTextReport(const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
