// The time for the deadlines of a child process (a hang, the probe's time
// limit): a clock that setting the system's date does not move.
#pragma once

namespace heurap {
namespace tool {

// Milliseconds of the monotonic clock, from an unspecified start.
long long MonotonicMs();

}  // namespace tool
}  // namespace heurap
