// The run's events as JSON values, written once for the two JSON formats:
// the document of --format json holds them in its steps, the stream of
// --format jsonl has one per line. The shapes are those of
// report.schema.json (installed as share/heurap_fake/report.schema.json),
// whose version is kSchemaVersion.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "heurap_host/host.h"
#include "heurap_host/trace_record.h"
#include "heurap_road/call_times.h"
#include "heurap_road/finding.h"
#include "heurap_road/record_bytes.h"
#include "heurap_road/step_name.h"
#include "options.h"
#include "run_outcome.h"

namespace heurap {
namespace tool {
namespace json_events {

// Raised on any change of the schema a reader could trip over.
constexpr int kSchemaVersion = 1;

// "road", "threads" or "sweep".
const char* Kind(const Options& options);
// schema_version, tool, kind, module, options and faults: what every document
// and the stream's first line begin with.
nlohmann::json Head(const Options& options);

nlohmann::json StepName(const heurap::host::StepName& step);
nlohmann::json Result(const std::string& call, int code);
// level, sizes, bytes, and bytes_hex when the bytes are no UTF-8.
nlohmann::json TraceLine(const heurap::host::TraceMessage& message);
nlohmann::json Counts(const heurap::host::HostCounts& counts);
// The live-object answer, when `call` asked the module for it; else null.
nlohmann::json LiveObjects(const std::string& call, int code);
// A record's bytes, with bytes_hex and the remark when there is one.
nlohmann::json Record(const heurap::host::RecordBytes& record);
nlohmann::json Difference(const heurap::host::Finding& found, bool fatal, const std::string& call);
nlohmann::json Check(const std::string& name, bool held, const std::string& step_id);
nlohmann::json Timing(const std::vector<heurap::host::CallTime>& times);
nlohmann::json Outcome(const RunOutcome& outcome);
nlohmann::json Point(Sweep sweep, std::size_t point, const RunOutcome& outcome);
nlohmann::json SweepOutcome(std::size_t passed, std::size_t failed);

// One line of text: a JSON value without a line break, bytes that are no
// UTF-8 replaced (they are also in bytes_hex).
std::string Dump(const nlohmann::json& value, int indent = -1);

}  // namespace json_events
}  // namespace tool
}  // namespace heurap
