// The TAP 13 report: one point per check, one "not ok" per fault.
#include "tap_report.h"

#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "difference_parts.h"
#include "heurap_fake/version.h"
#include "heurap_road/finding.h"
#include "machine_paths.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::StepName;

// A YAML scalar: a JSON string is a valid double-quoted YAML string.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A YAML scalar as a list item: TAP::Parser's reader takes "- " followed by
// anything with ": " in it for a mapping, quoted or not, so the colon is
// written as the escape "\x3a", which every YAML reader decodes.
std::string QuotedItem(const std::string& text) {
    std::string quoted = Quoted(text);
    std::string out;
    out.reserve(quoted.size());
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == ':' && i + 1 < quoted.size() && quoted[i + 1] == ' ') {
            out += "\\x3a";
        } else {
            out += quoted[i];
        }
    }
    return out;
}

// A point's description: one line, no machine path, and '#' and '\' escaped
// so that a harness reads neither a directive nor an escape into it.
std::string Description(const std::string& text) {
    std::string out;
    for (const char c : WithoutMachinePaths(text)) {
        if (c == '#' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c == '\n' || c == '\r' ? ' ' : c;
        }
    }
    return out;
}

// A comment line's text: one line, no machine path.
std::string CommentText(const std::string& text) {
    std::string out = WithoutMachinePaths(text);
    for (char& c : out) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
}

struct Yaml {
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<std::string> differences;  // every difference behind one point, when there are several

    void Add(const char* key, const std::string& value) { fields.emplace_back(key, value); }
};

// A difference as the road found it, waiting for the check it belongs to.
struct Found {
    heurap::host::Finding found;
    bool fatal = false;
    StepName step;
    std::string call;
};

// The call of a step id ("AppendHtml" of "http_session.AppendHtml").
std::string CallOf(const std::string& step_id) {
    const std::size_t dot = step_id.rfind('.');
    return dot == std::string::npos ? step_id : step_id.substr(dot + 1);
}

// What a run that did not reach its end got, and where: the signal or the
// timeout, against the end of the step it stopped in.
Yaml Unfinished(const RunOutcome& outcome, const std::string& step_id) {
    Yaml yaml;
    yaml.Add("message", outcome.text);
    yaml.Add("severity", StatusName(outcome.status));
    yaml.Add("got", outcome.found.got);
    yaml.Add("expected", outcome.found.Expected());
    yaml.Add("step", step_id);
    yaml.Add("call", CallOf(outcome.step));
    if (outcome.signal != 0) yaml.Add("signal", std::to_string(outcome.signal));
    return yaml;
}

bool Unfinished(const RunOutcome& outcome) {
    return outcome.status != RunOutcome::Status::Passed && outcome.status != RunOutcome::Status::Failed;
}

class TapReport final : public Report {
public:
    explicit TapReport(ReportOutput& out) : m_out(out) {
        m_out.Write("TAP version 13\n# heurap-host " HEURAP_FAKE_VERSION_STRING "\n");
        m_out.Flush();
    }

    void Step(const StepName& step) override {
        FlushFound();
        m_step = step;
        std::string comment = "# " + step.Id();
        if (!step.title.empty()) comment += " - " + CommentText(step.title);
        const std::string place = step.place.Describe();
        if (!place.empty()) comment += " (" + place + ")";
        m_out.Write(comment + "\n");
        m_out.Flush();
    }
    void Call(const std::string& call) override { m_call = call; }
    void Difference(const heurap::host::Finding& found, bool fatal, const StepName& step) override {
        m_found.push_back({found, fatal, step, DifferenceCall(step, m_step.Id(), m_call)});
    }
    // A check that held is an "ok"; one that did not is the "not ok" of the
    // differences found under it.
    void Check(const std::string& name, bool held) override {
        if (held) {
            Emit(true, name, Yaml());
            return;
        }
        if (!m_found.empty() && Repeated(m_found)) {
            // The fault a point already names, seen again: no second "not ok".
            m_out.Write("# " + CommentText(name) + ": still " + CommentText(m_found.front().found.Text()) + "\n");
            m_found.clear();
            return;
        }
        Yaml yaml;
        if (m_found.empty()) {
            yaml.Add("message", name + " did not hold");
            yaml.Add("severity", "difference");
            yaml.Add("got", "a difference");
            yaml.Add("expected", "none");
            yaml.Add("step", m_step.Id());
            yaml.Add("call", m_call);
        } else {
            yaml = FoundYaml(m_found.front());
            if (m_found.size() > 1) {
                for (const Found& found : m_found) yaml.differences.push_back(found.found.Text());
            }
        }
        m_found.clear();
        Emit(false, name, yaml);
    }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        for (const heurap::host::CallTime& time : times) {
            m_out.Print("# time %s: %.1f us median over %zu calls\n", CommentText(time.call).c_str(), time.median_us,
                        time.samples);
        }
        m_out.Flush();
    }
    void Outcome(const RunOutcome& outcome) override {
        FlushFound();
        if (Unfinished(outcome)) {
            Emit(false, m_step.Id() + ": " + StatusName(outcome.status), Unfinished(outcome, m_step.Id()));
        } else if (outcome.status == RunOutcome::Status::Failed && m_failures == 0) {
            // A failure no check or difference has named yet.
            Yaml yaml;
            yaml.Add("message", outcome.text);
            yaml.Add("severity", "failure");
            yaml.Add("got", outcome.found.got);
            yaml.Add("expected", outcome.found.Expected());
            yaml.Add("step", m_step.Id());
            yaml.Add("call", CallOf(outcome.step));
            Emit(false, "the road: " + outcome.text, yaml);
        }
        Plan();
        m_out.Write("# outcome: " + std::string(StatusName(outcome.status)) + ": " + CommentText(outcome.text) + "\n");
        m_out.Flush();
    }
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        const std::string name = std::string(SweepName(sweep)) + " " + std::to_string(point);
        if (outcome.status == RunOutcome::Status::Passed) {
            Emit(true, name + ": " + outcome.text, Yaml());
            return;
        }
        Yaml yaml;
        if (Unfinished(outcome)) {
            yaml = Unfinished(outcome, outcome.step);
        } else {
            yaml.Add("message", outcome.text);
            yaml.Add("severity", "failure");
            yaml.Add("got", outcome.found.got);
            yaml.Add("expected", outcome.found.Expected());
            yaml.Add("step", outcome.step);
            yaml.Add("call", CallOf(outcome.step));
        }
        yaml.Add("fault", name);
        Emit(false, name + ": " + StatusName(outcome.status), yaml);
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        Plan();
        m_out.Print("# outcome: %zu passed, %zu failed\n", passed, failed);
        m_out.Flush();
    }

private:
    Yaml FoundYaml(const Found& found) const {
        Yaml yaml;
        yaml.Add("message", found.found.Text());
        yaml.Add("severity", found.fatal ? "failure" : "difference");
        yaml.Add("got", found.found.got);
        yaml.Add("expected", found.found.Expected());
        yaml.Add("step", found.step.Id());
        yaml.Add("call", found.call);
        if (found.step.place.thread != 0) yaml.Add("thread", std::to_string(found.step.place.thread));
        if (found.step.place.road != 1) yaml.Add("road", std::to_string(found.step.place.road));
        return yaml;
    }
    // Differences that no check claimed are faults of their own.
    void FlushFound() {
        std::vector<Found> found;
        found.swap(m_found);
        for (const Found& one : found) {
            if (Repeated({one})) {
                m_out.Write("# still " + CommentText(one.found.Text()) + "\n");
            } else {
                Emit(false, one.found.Text(), FoundYaml(one));
            }
        }
    }
    // Whether every one of `found` is a fault already reported; remembers
    // the others as reported.
    bool Repeated(const std::vector<Found>& found) {
        bool repeated = true;
        for (const Found& one : found) {
            repeated = !m_reported.insert(DifferenceSignature(one.found)).second && repeated;
        }
        return repeated;
    }
    void Emit(bool ok, const std::string& description, const Yaml& yaml) {
        if (!ok) ++m_failures;
        std::string text =
            (ok ? "ok " : "not ok ") + std::to_string(++m_points) + " - " + Description(description) + "\n";
        if (!ok) {
            text += "  ---\n";
            for (const auto& field : yaml.fields) text += "  " + field.first + ": " + Quoted(field.second) + "\n";
            if (!yaml.differences.empty()) {
                text += "  differences:\n";
                for (const std::string& reason : yaml.differences) text += "    - " + QuotedItem(reason) + "\n";
            }
            text += "  ...\n";
        }
        m_out.Write(text);
        m_out.Flush();
    }
    void Plan() {
        m_out.Write("1.." + std::to_string(m_points) + "\n");
        m_out.Flush();
    }

    ReportOutput& m_out;
    std::size_t m_points = 0;
    std::size_t m_failures = 0;
    StepName m_step{"host", "start", "", {}};
    std::string m_call;
    std::vector<Found> m_found;
    std::set<std::string> m_reported;  // the signatures of the faults reported
};

}  // namespace

std::unique_ptr<Report> MakeTapReport(const Options&, ReportOutput& out) {
    return std::unique_ptr<Report>(new TapReport(out));
}

}  // namespace tool
}  // namespace heurap
