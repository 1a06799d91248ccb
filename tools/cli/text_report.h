// The report for a person: "== step" headers, indented calls, lines, counts
// and differences, and the outcome line; with --quiet the outcome alone.
#pragma once

#include <memory>

#include "report.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeTextReport(const Options& options);

}  // namespace tool
}  // namespace heurap
