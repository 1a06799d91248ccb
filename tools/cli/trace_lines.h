// The accepted lines of the road as a host's log holds them: each line's
// exact bytes followed by one newline, in the order the host received them
// (a TAB stays a TAB); declined lines are not written, nothing else is.
// For --trace-file (beside any report) and --trace-only (the report itself).
#pragma once

#include <cstdio>
#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

// Writes each line's bytes and a newline to `out`.
void WriteTraceLine(std::FILE* out, const heurap::host::TraceMessage& message);

// The report of --trace-only: the lines on `out` (standard output).
std::unique_ptr<Report> MakeTraceOnlyReport(const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
