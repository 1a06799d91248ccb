// The choice of the report format from the options.
#include "report_factory.h"

#include "json_report.h"
#include "jsonl_report.h"
#include "junit_report.h"
#include "tap_report.h"
#include "text_report.h"
#include "trace_lines.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeReport(const Options& options, ReportOutput& out) {
    if (options.trace_only) return MakeTraceOnlyReport(options, out);
    return MakeReport(options.format, options, out);
}

std::unique_ptr<Report> MakeReport(Format format, const Options& options, ReportOutput& out) {
    switch (format) {
        case Format::Tap:
            return MakeTapReport(options, out);
        case Format::Json:
            return MakeJsonReport(options, out);
        case Format::JsonLines:
            return MakeJsonLinesReport(options, out);
        case Format::Junit:
            return MakeJunitReport(options, out);
        case Format::Text:
            break;
    }
    return MakeTextReport(options, out);
}

}  // namespace tool
}  // namespace heurap
