// The report as one JSON document, written when the run is over (so that a
// crash, a hang or an interruption still gives a complete document): the
// head (schema version, tool, kind, module, options, faults), then for a
// road or a threads run every step with its calls, results, trace lines,
// notes, records, counts, live-object answers and differences, every check,
// the per-call times and the outcome; for a sweep its points and the count
// of those that passed and failed. report.schema.json is its contract.
#pragma once

#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeJsonReport(const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
