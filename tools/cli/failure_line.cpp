// The one failure line on standard error.
#include "failure_line.h"

#include <unistd.h>

#include <cstdio>

namespace heurap {
namespace tool {

void PrintFailureLine(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "heurap-host: %s\n", text.c_str());
}

bool StdoutShowsFailures() { return !(isatty(STDOUT_FILENO) && isatty(STDERR_FILENO)); }

}  // namespace tool
}  // namespace heurap
