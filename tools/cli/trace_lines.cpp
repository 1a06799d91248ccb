// The accepted lines as a host's log holds them, and the --trace-only report.
#include "trace_lines.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::TraceMessage;

class TraceOnlyReport final : public Report {
public:
    explicit TraceOnlyReport(ReportOutput& out) : m_out(out) {}

    void Step(const heurap::host::StepName&) override { m_out.Flush(); }
    void Trace(const TraceMessage& message) override { m_out.Write(message.text + "\n"); }
    void QuietTrace(const TraceMessage& message, const heurap::host::RoadPlace&) override {
        m_out.Write(message.text + "\n");
    }
    void Outcome(const RunOutcome&) override { m_out.Flush(); }
    void SweepEnd(std::size_t, std::size_t) override { m_out.Flush(); }

private:
    ReportOutput& m_out;
};

}  // namespace

void WriteTraceLine(std::FILE* out, const TraceMessage& message) {
    std::fwrite(message.text.data(), 1, message.text.size(), out);
    std::fputc('\n', out);
}

std::unique_ptr<Report> MakeTraceOnlyReport(const Options&, ReportOutput& out) {
    return std::unique_ptr<Report>(new TraceOnlyReport(out));
}

}  // namespace tool
}  // namespace heurap
