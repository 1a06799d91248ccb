// The text report: what a person reads on a terminal or in a log.
#include "text_report.h"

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
    // Quiet takes effect only on standard output: a report written elsewhere keeps its full text
    // even with --quiet.
    TextReport(const Options& options, ReportOutput& out)
        : m_out(out), m_quiet(options.quiet && out.IsStandardOutput()), m_verbose(options.road.verbose) {}

    void Step(const heurap::host::StepName& step) override {
        // An untitled step returns before the flush too, so its lines simply follow under the last
        // header.
        if (step.title.empty()) return;  // continues the section before
        m_out.Flush();
        if (!m_quiet) m_out.Print("\n== %s\n", step.title.c_str());
    }
    void Result(const std::string& call, int code) override { Line(call + " -> " + heurap::host::ResultText(code)); }
    void Trace(const TraceMessage& message) override {
        std::string sizes;
        // The separator is added only once something is in the string: sizes 512 and 600 read
        // "512, 600".
        for (const unsigned size : message.sizes) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
        Line("trace [" + std::to_string(message.level) + "] sizes asked " + sizes + ", " +
             std::to_string(message.text.size()) + " bytes: \"" + heurap::host::VisibleBytes(message.text) + "\"");
    }
    void Note(const std::string& text) override { Line(text); }
    void Counts(const HostCounts& counts) override { Line("host: " + heurap::host::Describe(counts)); }
    // Goes through Line, so quiet drops it, even a fatal one; the outcome line is then what tells
    // of the failure.
    void Difference(const heurap::host::Finding& found, bool fatal, const heurap::host::StepName&) override {
        Line(std::string(fatal ? "FAILURE" : "DIFFERENCE") + ": " + found.Text());
    }
    void Outcome(const RunOutcome& outcome) override {
        // On a terminal that also shows standard error, the failure line there
        // is the outcome: it is not shown twice.
        const bool passed = outcome.status == RunOutcome::Status::Passed;
        // A passed run, or a report that is not on standard output, prints its outcome without
        // asking StdoutShowsFailures(); that question matters only for a run that did not pass.
        if (passed || !m_out.IsStandardOutput() || StdoutShowsFailures()) {
            // The blank line sets the outcome apart from the sections above; under quiet there are
            // none.
            if (!m_quiet) m_out.Print("\n");
            m_out.Print("heurap-host: %s\n", outcome.text.c_str());
        }
        m_out.Flush();
    }
    // Does not look at m_quiet, so a sweep lists its points under --quiet as well. The flush puts
    // each line out before RunSweep starts the next child.
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        m_out.Print("%s %zu: %s: %s\n", SweepName(sweep), point, StatusName(outcome.status), outcome.text.c_str());
        m_out.Flush();
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        m_out.Print("%zu passed, %zu failed\n", passed, failed);
        m_out.Flush();
    }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        // Times need the verbose option and at least one entry; otherwise not even the header is
        // printed.
        if (m_quiet || !m_verbose || times.empty()) return;
        m_out.Print("\n== time per call (median over the repetitions)\n");
        for (const heurap::host::CallTime& time : times) {
            m_out.Print("   %s: %.1f us (%zu calls)\n", time.call.c_str(), time.median_us, time.samples);
        }
    }

private:
    // The one place where quiet silences results, traces, notes, counts and differences. The text
    // is an argument and not the format, so a '%' in it prints as it is.
    void Line(const std::string& text) {
        if (!m_quiet) m_out.Print("   %s\n", text.c_str());
    }

    // Held by reference: the output must outlive the report.
    ReportOutput& m_out;
    bool m_quiet;
    bool m_verbose;
};

}  // namespace

std::unique_ptr<Report> MakeTextReport(const Options& options, ReportOutput& out) {
    return std::unique_ptr<Report>(new TextReport(options, out));
}

}  // namespace tool
}  // namespace heurap
