// The report as JSON Lines (--format jsonl): one JSON object per event,
// written and flushed as the event happens, so that a CI log shows the road
// while it runs. Each line has its "type" (start, step, call, result, line,
// note, record, counts, live_objects, difference, check, timing, point,
// outcome) and "schema_version", the fields the JSON document has for the
// same thing, and after the first step the qualified "step" id it belongs
// to; the first line is the document's head, the last the outcome.
// report.schema.json describes a line under $defs/line.
#pragma once

#include <memory>

#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeJsonLinesReport(const Options& options, ReportOutput& out);

}  // namespace tool
}  // namespace heurap
