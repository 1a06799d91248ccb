// How a run ended, as the process that watched it saw it: passed, failed,
// crashed, hung or interrupted, with the call it stopped in and the outcome line.
#pragma once

#include <string>

#include "heurap_road/finding.h"

namespace heurap {
namespace tool {

struct RunOutcome {
    enum class Status { Passed, Failed, Crashed, Hung, Interrupted };
    Status status = Status::Passed;
    std::string step;  // the call the road stopped in ("" when it went all the way)
    int signal = 0;    // for a crash, or the tool's signal when interrupted
    std::string text;  // the outcome line, without "heurap-host: "
    // A failure's reason as data: what the road got and what it expected
    // (for a crash or a hang: the signal or the timeout, and the end of the
    // step it stopped in).
    heurap::host::Finding found;
    bool fault_reached = true;
};

// "passed", "failed", "crashed", "hung", "interrupted".
const char* StatusName(RunOutcome::Status status);

}  // namespace tool
}  // namespace heurap
