// The report for the command line's --format, --quiet and --trace-only.
#pragma once

#include <memory>

#include "options.h"
#include "report.h"

namespace heurap {
namespace tool {

std::unique_ptr<Report> MakeReport(const Options& options);

}  // namespace tool
}  // namespace heurap
