// The report of one format, written to one output: standard output's
// (--format, --quiet, --trace-only) or a file's (--report FORMAT:FILE).
#pragma once

#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

// The report standard output shows.
std::unique_ptr<Report> MakeReport(const Options& options, ReportOutput& out);
// The report of `format`.
std::unique_ptr<Report> MakeReport(Format format, const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
