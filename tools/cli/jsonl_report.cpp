// The JSON Lines report: one object per event, as it happens.
#include "jsonl_report.h"

#include "difference_parts.h"
#include "json_events.h"

namespace heurap {
namespace tool {
namespace {

using nlohmann::json;
namespace events = json_events;

// Turns each report call into one or more JSON lines, each written and flushed at once through
// Emit. Nothing is kept for a later write: the only state is the id of the step in progress, which
// Emit puts on its lines, and the last call, which Difference needs. The constructor emits the
// head, so a reader gets the start line before any event.
class JsonLinesReport final : public Report {
public:
    JsonLinesReport(const Options& options, ReportOutput& out) : m_out(out) {
        json head = events::Head(options);
        // m_step_id is still empty here, so the start line has no step field.
        Emit("start", head);
    }

    void Step(const heurap::host::StepName& step) override {
        // Set before Emit, so that the step's own line already carries the new id.
        m_step_id = step.Id();
        Emit("step", events::StepName(step));
    }
    void Call(const std::string& call) override {
        Emit("call", {{"call", call}});
        m_call = call;
    }
    void Result(const std::string& call, int code) override {
        Emit("result", events::Result(call, code));
        json live = events::LiveObjects(call, code);
        // One result can give two lines: the live-object answer follows its result, and is left
        // out when LiveObjects returns null.
        if (!live.is_null()) Emit("live_objects", live);
    }
    void Trace(const heurap::host::TraceMessage& message) override { Emit("line", events::TraceLine(message)); }
    void Note(const std::string& text) override { Emit("note", {{"text", text}}); }
    void Record(const heurap::host::RecordBytes& record) override { Emit("record", events::Record(record)); }
    void Counts(const heurap::host::HostCounts& counts) override {
        // Emit copies the fields to the top level of the line, so the counts are wrapped to stay
        // together under one key.
        Emit("counts", {{"counts", events::Counts(counts)}});
    }
    void Difference(const heurap::host::Finding& found, bool fatal, const heurap::host::StepName& step) override {
        Emit("difference", events::Difference(found, fatal, DifferenceCall(step, m_step_id, m_call)));
    }
    void Check(const std::string& name, bool held) override { Emit("check", events::Check(name, held, m_step_id)); }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        Emit("timing", {{"timing", events::Timing(times)}});
    }
    void Outcome(const RunOutcome& outcome) override { Emit("outcome", {{"outcome", events::Outcome(outcome)}}); }
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        Emit("point", events::Point(sweep, point, outcome));
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        Emit("outcome", {{"outcome", events::SweepOutcome(passed, failed)}});
    }

private:
    void Emit(const char* type, json fields) {
        json line = {{"type", type}, {"schema_version", events::kSchemaVersion}};
        if (!m_step_id.empty()) line["step"] = m_step_id;
        // The fields are copied in last: one named type, schema_version or step would replace the
        // value set above.
        for (auto& field : fields.items()) line[field.key()] = std::move(field.value());
        m_out.Write(events::Dump(line) + "\n");
        m_out.Flush();
    }

    ReportOutput& m_out;
    std::string m_step_id;
    std::string m_call;
};

}  // namespace

std::unique_ptr<Report> MakeJsonLinesReport(const Options& options, ReportOutput& out) {
    return std::unique_ptr<Report>(new JsonLinesReport(options, out));
}

}  // namespace tool
}  // namespace heurap
