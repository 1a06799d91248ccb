// Every report of a run: standard output's (--format, --quiet,
// --trace-only) and each --report FORMAT:FILE, all fed the same events as
// they come (its reports are the forwarding base's targets). After the outcome it prints the failure line once on
// standard error (for every report together), and says whether a report could not be written: a closed standard output,
// a full disk or a broken pipe to a file make the run the tool's failure (exit status 3), while a reader of standard
// output that left on purpose does not.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forwarding_events.h"
#include "options.h"
#include "report.h"
#include "report_output.h"

namespace heurap {
namespace tool {

class ReportSet final : public ForwardingEvents {
public:
    // Opens every output and makes its report. `error` is set to the one-line
    // reason when one cannot be opened (`bad_input`: a file of --report,
    // exit status 2; else standard output is closed, exit status 3).
    ReportSet(const Options& options, std::string* error, bool* bad_input);
    ~ReportSet() override;

    // Ends every report, closes the files and prints the failure line.
    void Outcome(const RunOutcome& outcome) override;
    // Ends every report, closes the files and prints the failure line (the
    // sweep's count, unless the text report on standard output ends with it).
    void SweepEnd(std::size_t passed, std::size_t failed) override;

    // After the outcome: the one-line reason the first report that could not
    // be written gives, or "".
    std::string WriteError() const;

private:
    void Close();

    std::vector<std::unique_ptr<ReportOutput>> m_outputs;
    std::vector<std::unique_ptr<Report>> m_reports;
    bool m_text_on_stdout = false;
};

}  // namespace tool
}  // namespace heurap
