// The choice of the report format from the options.
#include "report_factory.h"

#include "json_report.h"
#include "tap_report.h"
#include "text_report.h"
#include "trace_lines.h"

namespace heurap {
namespace tool {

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
