// A failure is printed once: on standard error, and on standard output only
// when that is not the terminal standard error already shows.
#pragma once

#include <string>

namespace heurap {
namespace tool {

// "heurap-host: TEXT" on standard error.
void PrintFailureLine(const std::string& text);

// Whether the outcome line of a failure belongs on standard output too: not
// when both streams are terminals, where it would show twice.
bool StdoutShowsFailures();

}  // namespace tool
}  // namespace heurap
