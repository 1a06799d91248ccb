#include "tap_report.h"

#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "failure_line.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::HostCounts;
using heurap::host::TraceMessage;

// A YAML scalar: a JSON string is a valid double-quoted YAML string.
std::string Quoted(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A description on a point's line: no '#' (a directive) and no line break.
std::string Description(std::string text) {
    for (char& c : text) {
        if (c == '#' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

class TapReport final : public Report {
public:
    TapReport() {
        std::printf("TAP version 13\n");
        std::fflush(stdout);
    }

    void Step(const heurap::host::StepName& step) override {
        if (step.title.empty()) return;  // continues the section before
        const std::string& title = step.title;
        CloseStep();
        m_title = title;
        m_open = true;
        m_step_failures.clear();
    }
    void Call(const std::string& call) override { m_call = call; }
    void Result(const std::string&, int) override {}
    void Trace(const TraceMessage&) override {}
    void Note(const std::string&) override {}
    void Counts(const HostCounts&) override {}
    void Difference(const std::string& reason, bool fatal, const heurap::host::StepName&) override {
        m_step_failures.push_back(reason);
        Emit(false, reason, {{"message", reason}, {"severity", fatal ? "failure" : "difference"},
                              {"step", m_title}, {"call", m_call}});
    }
    // A check that held is a point of its own; one that did not is the
    // Difference's point.
    void Check(const std::string& name, bool held) override {
        if (held) Emit(true, name, {});
    }
    void Outcome(const RunOutcome& outcome) override {
        const bool passed = outcome.status == RunOutcome::Status::Passed;
        if (!passed && outcome.status != RunOutcome::Status::Failed) {
            m_step_failures.push_back(outcome.text);  // the step a crash or hang ended
        }
        CloseStep();
        std::vector<std::pair<std::string, std::string>> yaml = {
            {"message", outcome.text}, {"status", StatusName(outcome.status)}, {"step", outcome.step}};
        if (outcome.signal != 0) yaml.emplace_back("signal", std::to_string(outcome.signal));
        Emit(passed, outcome.text, passed ? decltype(yaml)() : yaml);
        Plan();
        if (!passed) PrintFailureLine(outcome.text);
    }
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        const bool passed = outcome.status == RunOutcome::Status::Passed;
        const std::string name = std::string(SweepName(sweep)) + " " + std::to_string(point);
        std::vector<std::pair<std::string, std::string>> yaml = {
            {"message", outcome.text}, {"status", StatusName(outcome.status)}, {"step", outcome.step}};
        if (outcome.signal != 0) yaml.emplace_back("signal", std::to_string(outcome.signal));
        Emit(passed, name + ": " + outcome.text, passed ? decltype(yaml)() : yaml);
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        std::printf("# %zu passed, %zu failed\n", passed, failed);
        Plan();
        if (failed != 0) PrintFailureLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        for (const heurap::host::CallTime& time : times) {
            std::printf("# time %s: %.1f us median over %zu calls\n", Description(time.call).c_str(), time.median_us,
                        time.samples);
        }
    }

private:
    void CloseStep() {
        if (!m_open) return;
        m_open = false;
        if (m_step_failures.empty()) {
            Emit(true, m_title, {});
        } else {
            Emit(false, m_title, {{"message", m_step_failures.front()}, {"step", m_title}, {"call", m_call}});
        }
    }
    void Emit(bool ok, const std::string& description,
              const std::vector<std::pair<std::string, std::string>>& yaml) {
        std::printf("%s %zu - %s\n", ok ? "ok" : "not ok", ++m_points, Description(description).c_str());
        if (!yaml.empty()) {
            std::printf("  ---\n");
            for (const auto& entry : yaml) std::printf("  %s: %s\n", entry.first.c_str(), Quoted(entry.second).c_str());
            std::printf("  ...\n");
        }
        std::fflush(stdout);
    }
    void Plan() {
        std::printf("1..%zu\n", m_points);
        std::fflush(stdout);
    }

    std::size_t m_points = 0;
    bool m_open = false;
    std::string m_title;
    std::string m_call;
    std::vector<std::string> m_step_failures;
};

}  // namespace

std::unique_ptr<Report> MakeTapReport(const Options&) { return std::unique_ptr<Report>(new TapReport()); }

}  // namespace tool
}  // namespace heurap
