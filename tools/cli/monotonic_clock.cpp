// The monotonic clock in milliseconds, for the child processes' deadlines.
#include "monotonic_clock.h"

#include <time.h>

namespace heurap {
namespace tool {

long long MonotonicMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace tool
}  // namespace heurap
