// The JSON document report.
#include "json_report.h"

#include "difference_parts.h"
#include "json_events.h"

namespace heurap {
namespace tool {
namespace {

using nlohmann::json;
namespace events = json_events;

// Builds the run's JSON document in memory from the report calls and writes it in one piece when
// Outcome or SweepEnd arrives. Step appends an entry to the steps, and the calls, results, trace
// lines, notes, records, counts and differences that follow go into the last entry through
// CurrentStep. Checks, timing and sweep points go to arrays of the document itself. The current
// step's id and the last call are remembered, because checks and differences refer to them.
class JsonReport final : public Report {
public:
    JsonReport(const Options& options, ReportOutput& out) : m_out(out), m_document(events::Head(options)) {
        // The sweep option decides the shape once: points for a sweep, steps, checks and timing
        // otherwise. The arrays are made here so that a run without checks, say, still writes an
        // empty array under that key.
        if (options.sweep != Sweep::None) {
            m_document["points"] = json::array();
        } else {
            m_document["steps"] = json::array();
            m_document["checks"] = json::array();
            m_document["timing"] = json::array();
        }
    }

    void Step(const heurap::host::StepName& step) override {
        json entry = events::StepName(step);
        entry["calls"] = json::array();
        entry["trace"] = json::array();
        entry["notes"] = json::array();
        entry["records"] = json::array();
        // Stays null until Counts arrives; a second Counts for the same step replaces the first,
        // while the arrays grow.
        entry["counts"] = nullptr;
        entry["live_objects"] = json::array();
        entry["differences"] = json::array();
        m_document["steps"].push_back(std::move(entry));
        m_step_id = step.Id();
    }
    void Call(const std::string& call) override { m_call = call; }
    void Result(const std::string& call, int code) override {
        CurrentStep()["calls"].push_back(events::Result(call, code));
        json live = events::LiveObjects(call, code);
        if (!live.is_null()) CurrentStep()["live_objects"].push_back(std::move(live));
    }
    void Trace(const heurap::host::TraceMessage& message) override {
        CurrentStep()["trace"].push_back(events::TraceLine(message));
    }
    void Note(const std::string& text) override { CurrentStep()["notes"].push_back(text); }
    void Record(const heurap::host::RecordBytes& record) override {
        CurrentStep()["records"].push_back(events::Record(record));
    }
    void Counts(const heurap::host::HostCounts& counts) override { CurrentStep()["counts"] = events::Counts(counts); }
    void Difference(const heurap::host::Finding& found, bool fatal, const heurap::host::StepName& step) override {
        // The entry goes under the step in progress, even when `step` names another one;
        // DifferenceCall gets both to pick the call.
        CurrentStep()["differences"].push_back(
            events::Difference(found, fatal, DifferenceCall(step, m_step_id, m_call)));
    }
    void Check(const std::string& name, bool held) override {
        m_document["checks"].push_back(events::Check(name, held, m_step_id));
    }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        m_document["timing"] = events::Timing(times);
    }
    void Outcome(const RunOutcome& outcome) override {
        m_document["outcome"] = events::Outcome(outcome);
        Write();
    }
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        m_document["points"].push_back(events::Point(sweep, point, outcome));
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        m_document["outcome"] = events::SweepOutcome(passed, failed);
        Write();
    }

private:
    // The step the events belong to; one of the host's own before the
    // road's first step.
    json& CurrentStep() {
        json& steps = m_document["steps"];
        // Step pushes the entry, so the array is not empty when back() is taken.
        if (steps.empty()) Step(heurap::host::StepName{"host", "start", "", {}});
        return steps.back();
    }
    void Write() {
        m_out.Write(events::Dump(m_document, 2) + "\n");
        m_out.Flush();
    }

    ReportOutput& m_out;
    json m_document;
    // Preset so that a check reported before any step still carries an id; Check does not go
    // through CurrentStep and so creates no entry.
    std::string m_step_id = "host.start";
    std::string m_call;
};

}  // namespace

std::unique_ptr<Report> MakeJsonReport(const Options& options, ReportOutput& out) {
    return std::unique_ptr<Report>(new JsonReport(options, out));
}

}  // namespace tool
}  // namespace heurap
