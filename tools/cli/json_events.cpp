// The JSON shapes of the run's events, shared by the JSON document and the
// JSON Lines stream.
#include "json_events.h"

#include "difference_parts.h"
#include "heurap_fake/version.h"
#include "heurap_host/result_text.h"
#include "utf8_text.h"

namespace heurap {
namespace tool {
namespace json_events {

using nlohmann::json;

namespace {

// Builds the JSON values that describe a run, from its settings to its outcome, and leaves writing
// them to the caller. The larger shapes are put together from smaller ones: Head takes in Kind and
// Faults, and Point wraps an Outcome. A fact that does not apply is either left out, as in Faults
// and Record, or given as null, as with the seed in Head and the result of LiveObjects. Dump turns
// a finished value into text.
json Faults(const heurap::host::RoadFaults& faults) {
    // Starting from an object makes a run without faults give {} and not null.
    json out = json::object();
    if (faults.fail_allocation != 0) out["fail_alloc"] = faults.fail_allocation;
    if (faults.fail_lookup != 0) {
        // The key tells how far the fault reaches: the number 3 is written as "fail_lookups_from":
        // 3 when later lookups fail too, else as "fail_lookup": 3.
        out[faults.fail_later_lookups ? "fail_lookups_from" : "fail_lookup"] = faults.fail_lookup;
        out["lookup_failure"] = faults.lookup_failure;
    }
    if (faults.null_lookup != 0) out["null_lookup"] = faults.null_lookup;
    if (faults.fail_heap != 0) out["fail_heap"] = faults.fail_heap;
    if (faults.refuse_enlargements) out["refuse_enlargements"] = true;
    // The flag decides whether the key appears, and its value is the failure code, so even a code
    // of 0 would be written.
    if (faults.fail_prepare) out["fail_prepare"] = faults.prepare_failure;
    if (faults.no_level_answer) out["no_level_answer"] = true;
    return out;
}

}  // namespace

const char* Kind(const Options& options) {
    // A sweep comes before the thread count: with 4 threads it is still "sweep".
    if (options.sweep != Sweep::None) return "sweep";
    return options.threads > 1 ? "threads" : "road";
}

json Head(const Options& options) {
    const heurap::host::RoadSettings& road = options.road;
    // An empty array, so that no requested reports gives [] and not null.
    json reports = json::array();
    for (const ReportRequest& request : options.reports) {
        reports.push_back({{"format", FormatName(request.format)}, {"file", request.file}});
    }
    // A brace list becomes an object only while each element is a pair that starts with a string,
    // so every entry keeps its key first. The seed is null unless the run shuffles, and "fork" is
    // the reverse of `no_fork`.
    return {
        {"schema_version", kSchemaVersion},
        {"tool", {{"name", "heurap-host"}, {"version", HEURAP_FAKE_VERSION_STRING}}},
        {"kind", Kind(options)},
        {"module", road.module_path},
        {"options",
         {
             {"page", road.page_path},
             {"message", road.message_path},
             {"level", road.level},
             // Every point of a sweep runs with the check mode's rules.
             {"check", road.check || options.sweep != Sweep::None},
             {"misuse", road.misuse},
             {"format", FormatName(options.format)},
             {"reports", reports},
             {"sweep", SweepName(options.sweep)},
             {"repeat", options.repeat},
             {"threads", options.threads},
             {"timeout", options.timeout},
             {"max_input", options.max_input},
             {"fork", !options.no_fork},
             {"seed", road.shuffle ? json(road.seed) : json(nullptr)},
         }},
        {"faults", Faults(road.faults)},
    };
}

json StepName(const heurap::host::StepName& step) {
    return {{"id", step.Id()},
            {"object", step.object},
            {"call", step.call},
            {"title", step.title},
            {"place", {{"road", step.place.road}, {"thread", step.place.thread}}}};
}

json Result(const std::string& call, int code) {
    return {{"call", call}, {"result", code}, {"result_text", heurap::host::ResultText(code)}};
}

json TraceLine(const heurap::host::TraceMessage& message) {
    json line = {{"level", message.level}, {"sizes", message.sizes}, {"bytes", message.text}};
    // Dump replaces invalid UTF-8, so the hex form is what keeps the exact bytes of such a
    // message.
    if (!IsValidUtf8(message.text)) line["bytes_hex"] = HexBytes(message.text);
    return line;
}

json Counts(const heurap::host::HostCounts& counts) {
    return {{"allocator_references", counts.allocator_references},
            {"tracer_references", counts.tracer_references},
            {"locator_references", counts.locator_references},
            {"io_references", counts.io_references},
            {"live_blocks", counts.live_blocks},
            {"live_bytes", counts.live_bytes}};
}

json LiveObjects(const std::string& call, int code) {
    // Compares just the 18 characters of the name, so text after it, such as an argument list,
    // does not matter. Any other call gives null.
    if (call.compare(0, 18, "oruCanUnloadModule") != 0) return nullptr;
    // Every code but 0 counts as live objects.
    return {{"result", code}, {"live", code != 0}};
}

json Record(const heurap::host::RecordBytes& record) {
    json out = {
        {"record", record.record}, {"when", record.after ? "after" : "before"}, {"bytes_hex", HexBytes(record.bytes)}};
    if (!record.remark.empty()) out["remark"] = record.remark;
    return out;
}

json Difference(const heurap::host::Finding& found, bool fatal, const std::string& call) {
    return {
        {"text", found.Text()}, {"fatal", fatal}, {"got", found.got}, {"expected", found.Expected()}, {"call", call}};
}

json Check(const std::string& name, bool held, const std::string& step_id) {
    return {{"name", name}, {"held", held}, {"step", step_id}};
}

json Timing(const std::vector<heurap::host::CallTime>& times) {
    json out = json::array();
    for (const heurap::host::CallTime& time : times) {
        out.push_back({{"call", time.call}, {"samples", time.samples}, {"median_us", time.median_us}});
    }
    return out;
}

json Outcome(const RunOutcome& outcome) {
    return {{"status", StatusName(outcome.status)},
            {"step", outcome.step},
            {"text", outcome.text},
            {"signal", outcome.signal}};
}

json Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) {
    // The status stands beside the full outcome as well as inside it, and the two must agree.
    return {{"fault", SweepName(sweep)},
            {"point", point},
            {"status", StatusName(outcome.status)},
            {"outcome", Outcome(outcome)}};
}

json SweepOutcome(std::size_t passed, std::size_t failed) {
    // Has the four keys of Outcome, with an empty step and signal 0, plus the two counts. 5 passed
    // and 2 failed give "failed" with the text "5 passed, 2 failed"; a sweep without points counts
    // as passed.
    return {{"status", failed == 0 ? "passed" : "failed"},
            {"step", ""},
            {"text", std::to_string(passed) + " passed, " + std::to_string(failed) + " failed"},
            {"signal", 0},
            {"passed", passed},
            {"failed", failed}};
}

std::string Dump(const json& value, int indent) {
    // A negative indent gives one line, as JSON Lines needs, while 0 or more breaks lines. The
    // replace handler puts U+FFFD for invalid UTF-8, where the default would throw.
    return value.dump(indent, ' ', false, json::error_handler_t::replace);
}

}  // namespace json_events
}  // namespace tool
}  // namespace heurap
