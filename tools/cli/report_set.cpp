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
    }
}

ReportSet::~ReportSet() = default;

void ReportSet::Step(const heurap::host::StepName& step) {
    for (const auto& report : m_reports) report->Step(step);
}
void ReportSet::Call(const std::string& call) {
    for (const auto& report : m_reports) report->Call(call);
}
void ReportSet::Result(const std::string& call, int code) {
    for (const auto& report : m_reports) report->Result(call, code);
}
void ReportSet::Trace(const heurap::host::TraceMessage& message) {
    for (const auto& report : m_reports) report->Trace(message);
}
void ReportSet::QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) {
    for (const auto& report : m_reports) report->QuietTrace(message, place);
}
void ReportSet::Note(const std::string& text) {
    for (const auto& report : m_reports) report->Note(text);
}

void ReportSet::Record(const heurap::host::RecordBytes& record) {
    for (const auto& report : m_reports) report->Record(record);
}
void ReportSet::Counts(const heurap::host::HostCounts& counts) {
    for (const auto& report : m_reports) report->Counts(counts);
}
void ReportSet::Difference(const heurap::host::Finding& found, bool fatal, const heurap::host::StepName& step) {
    for (const auto& report : m_reports) report->Difference(found, fatal, step);
}
void ReportSet::End(const heurap::host::RoadEnd& end) {
    for (const auto& report : m_reports) report->End(end);
}
void ReportSet::Check(const std::string& name, bool held) {
    for (const auto& report : m_reports) report->Check(name, held);
}
void ReportSet::Timing(const std::vector<heurap::host::CallTime>& times) {
    for (const auto& report : m_reports) report->Timing(times);
}
void ReportSet::Error(const std::string& text) {
    for (const auto& report : m_reports) report->Error(text);
}
void ReportSet::Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) {
    for (const auto& report : m_reports) report->Point(sweep, point, outcome);
}

void ReportSet::Outcome(const RunOutcome& outcome) {
    for (const auto& report : m_reports) report->Outcome(outcome);
    Close();
    if (outcome.status != RunOutcome::Status::Passed) PrintFailureLine(outcome.text);
}

void ReportSet::SweepEnd(std::size_t passed, std::size_t failed) {
    for (const auto& report : m_reports) report->SweepEnd(passed, failed);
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
