// Runs the roads in a child process: the module's code never runs in the
// parent, which receives the events as they happen (see event_pipe.h), waits
// at most a timeout, and sees how the child ended.
#pragma once

#include <functional>

#include "run_events.h"

namespace heurap {
namespace tool {

struct ChildEnd {
    enum class Kind { Exited, Signaled, TimedOut };
    Kind kind = Kind::Exited;
    int status = 0;  // Exited: the exit status
    int signal = 0;  // Signaled: the signal
};

// Forks; the child runs `body` with an observer that carries each event to
// `target` here, and exits with what `body` returns (3 after a failure of the
// tool itself, reported through RunEvents::Error). A child not done after
// `timeout_seconds` is killed. Crash signals keep their default action in the
// child (no core file is written).
ChildEnd RunInChild(unsigned timeout_seconds, RunEvents& target, const std::function<int(RunEvents&)>& body);

}  // namespace tool
}  // namespace heurap
