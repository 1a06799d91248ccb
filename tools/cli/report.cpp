#include "report.h"

#include "json_report.h"
#include "tap_report.h"
#include "text_report.h"
#include "trace_lines.h"

namespace heurap {
namespace tool {

const char* StatusName(RunOutcome::Status status) {
    switch (status) {
        case RunOutcome::Status::Failed: return "failed";
        case RunOutcome::Status::Crashed: return "crashed";
        case RunOutcome::Status::Hung: return "hung";
        case RunOutcome::Status::Interrupted: return "interrupted";
        case RunOutcome::Status::Passed: break;
    }
    return "passed";
}

std::unique_ptr<Report> MakeReport(const Options& options) {
    if (options.trace_only) return MakeTraceOnlyReport(options);
    switch (options.format) {
        case Format::Tap: return MakeTapReport(options);
        case Format::Json: return MakeJsonReport(options);
        case Format::Text: break;
    }
    return MakeTextReport(options);
}

}  // namespace tool
}  // namespace heurap
