// The accepted lines as a host's log holds them, and the --trace-only report.
#include "trace_lines.h"

#include "failure_line.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::HostCounts;
using heurap::host::TraceMessage;

// Accepted lines go straight to standard output as they arrive, and the other events of the road
// print nothing there. Failures leave through PrintFailureLine, which keeps the trace free of any
// text that is not the module's.
class TraceOnlyReport final : public Report {
public:
    // The step itself is not shown; it only marks a moment to push out the lines that stdio still
    // holds.
    void Step(const heurap::host::StepName&) override { std::fflush(stdout); }
    void Call(const std::string&) override {}
    void Result(const std::string&, int) override {}
    void Trace(const TraceMessage& message) override { WriteTraceLine(stdout, message); }
    // Written just like any other line: the place is dropped, so the output does not tell which
    // road a line came from.
    void QuietTrace(const TraceMessage& message, const heurap::host::RoadPlace&) override {
        WriteTraceLine(stdout, message);
    }
    void Note(const std::string&) override {}
    void Counts(const HostCounts&) override {}
    void Difference(const std::string&, bool, const heurap::host::StepName&) override {}
    void Outcome(const RunOutcome& outcome) override {
        // The trace is flushed first, so that it comes before the failure line where both end up
        // on one terminal.
        std::fflush(stdout);
        if (outcome.status != RunOutcome::Status::Passed) PrintFailureLine(outcome.text);
    }
    void Point(Sweep, std::size_t, const RunOutcome&) override {}
    // A sweep prints nothing per point and nothing at all when every point passed.
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        if (failed != 0) PrintFailureLine(std::to_string(passed) + " passed, " + std::to_string(failed) + " failed");
    }
    void Timing(const std::vector<heurap::host::CallTime>&) override {}
};

}  // namespace

// Writes by size and not as a C string, so a NUL inside the line does not cut it short. An empty
// line still gets its newline.
void WriteTraceLine(std::FILE* out, const TraceMessage& message) {
    std::fwrite(message.text.data(), 1, message.text.size(), out);
    std::fputc('\n', out);
}

std::unique_ptr<Report> MakeTraceOnlyReport(const Options&) {
    return std::unique_ptr<Report>(new TraceOnlyReport());
}

}  // namespace tool
}  // namespace heurap
