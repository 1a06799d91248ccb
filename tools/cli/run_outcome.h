// How a run ended, as the process that watched it saw it: passed, failed,
// crashed, hung or interrupted, with the call it stopped in and the outcome line.
#pragma once

#include <string>

namespace heurap {
namespace tool {

struct RunOutcome {
    enum class Status { Passed, Failed, Crashed, Hung, Interrupted };
    Status status = Status::Passed;
    std::string step;  // the call the road stopped in ("" when it went all the way)
    int signal = 0;    // for a crash, or the tool's signal when interrupted
    std::string text;  // the outcome line, without "heurap-host: "
    bool fault_reached = true;
};

// "passed", "failed", "crashed", "hung", "interrupted".
const char* StatusName(RunOutcome::Status status);

}  // namespace tool
}  // namespace heurap
