#include "text_report.h"

#include <unistd.h>

#include <cstdio>

#include "failure_line.h"
#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::HostCounts;
using heurap::host::TraceMessage;

class TextReport final : public Report {
public:
    explicit TextReport(const Options& options) : m_quiet(options.quiet), m_verbose(options.road.verbose) {}

    void Step(const heurap::host::StepName& step) override {
        if (step.title.empty()) return;  // continues the section before
        const std::string& title = step.title;
        std::fflush(stdout);
        if (!m_quiet) std::printf("\n== %s\n", title.c_str());
    }
    void Call(const std::string&) override {}
    void Result(const std::string& call, int code) override {
        Line(call + " -> " + heurap::host::ResultText(code));
    }
    void Trace(const TraceMessage& message) override {
        std::string sizes;
        for (const unsigned size : message.sizes) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
        Line("trace [" + std::to_string(message.level) + "] sizes asked " + sizes + ", " +
             std::to_string(message.text.size()) + " bytes: \"" + heurap::host::VisibleBytes(message.text) + "\"");
    }
    void Note(const std::string& text) override { Line(text); }
    void Counts(const HostCounts& counts) override { Line("host: " + heurap::host::Describe(counts)); }
    void Difference(const std::string& reason, bool fatal, const heurap::host::StepName&) override {
        Line(std::string(fatal ? "FAILURE" : "DIFFERENCE") + ": " + reason);
    }
    void Outcome(const RunOutcome& outcome) override {
        const bool passed = outcome.status == RunOutcome::Status::Passed;
        if (passed || StdoutShowsFailures()) {
            if (!m_quiet) std::printf("\n");
            std::printf("heurap-host: %s\n", outcome.text.c_str());
        }
        std::fflush(stdout);
        if (!passed) PrintFailureLine(outcome.text);
    }
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        std::printf("%s %zu: %s: %s\n", SweepName(sweep), point, StatusName(outcome.status), outcome.text.c_str());
        std::fflush(stdout);
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        std::printf("%zu passed, %zu failed\n", passed, failed);
        std::fflush(stdout);
    }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        if (m_quiet || !m_verbose || times.empty()) return;
        std::printf("\n== time per call (median over the repetitions)\n");
        for (const heurap::host::CallTime& time : times) {
            std::printf("   %s: %.1f us (%zu calls)\n", time.call.c_str(), time.median_us, time.samples);
        }
    }

private:
    void Line(const std::string& text) {
        if (!m_quiet) std::printf("   %s\n", text.c_str());
    }

    bool m_quiet;
    bool m_verbose;
};

}  // namespace

std::unique_ptr<Report> MakeTextReport(const Options& options) {
    return std::unique_ptr<Report>(new TextReport(options));
}

}  // namespace tool
}  // namespace heurap
