// All the reports of a run, fed the same events.
#include "report_set.h"

#include <signal.h>

#include "failure_line.h"
#include "report_factory.h"

namespace heurap {
namespace tool {

ReportSet::ReportSet(const Options& options, std::string* error, bool* bad_input) {
    // A reader that closes the pipe gives EPIPE, not the end of the tool.
    signal(SIGPIPE, SIG_IGN);
    m_text_on_stdout = options.format == Format::Text && !options.trace_only;
    error->clear();
    *bad_input = false;
    m_outputs.emplace_back(new ReportOutput());
    if (!m_outputs.back()->Error().empty()) {
        *error = m_outputs.back()->Error();
        return;
    }
    m_reports.push_back(MakeReport(options, *m_outputs.back()));
    AddTarget(m_reports.back().get());
    // The files' reports are whole: --quiet shapes standard output only.
    Options full = options;
    full.quiet = false;
    for (const ReportRequest& request : options.reports) {
        m_outputs.emplace_back(new ReportOutput(request.file));
        if (!m_outputs.back()->Error().empty()) {
            *error = m_outputs.back()->Error();
            *bad_input = true;
            return;
        }
        m_reports.push_back(MakeReport(request.format, full, *m_outputs.back()));
        AddTarget(m_reports.back().get());
    }
}

ReportSet::~ReportSet() = default;

void ReportSet::Outcome(const RunOutcome& outcome) {
    ForwardingEvents::Outcome(outcome);
    Close();
    if (outcome.status != RunOutcome::Status::Passed) PrintFailureLine(outcome.text);
}

void ReportSet::SweepEnd(std::size_t passed, std::size_t failed) {
    ForwardingEvents::SweepEnd(passed, failed);
    Close();
    // The text report's closing line on standard output is that line already.
    if (failed != 0 && !m_text_on_stdout)
        PrintFailureLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
}

void ReportSet::Close() {
    for (const auto& output : m_outputs) output->Close();
}

std::string ReportSet::WriteError() const {
    for (const auto& output : m_outputs) {
        if (!output->Error().empty()) return output->Error();
    }
    return "";
}

}  // namespace tool
}  // namespace heurap
