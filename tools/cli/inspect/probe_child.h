// Runs the probe in a child process, as the road runs: the module's code
// never runs in the parent, which receives the events as they happen, waits
// at most a timeout and sees how the child ended. (The road's child carries
// road events; this one carries the probe's, so the two stay apart.)
#pragma once

#include <functional>

#include "tools/cli/inspect/probe_sink.h"

namespace heurap {
namespace tool {
namespace inspect {

struct ProbeEnd {
    enum class Kind { Exited, Signaled, TimedOut };
    Kind kind = Kind::Exited;
    int status = 0;  // Exited: the exit status
    int signal = 0;  // Signaled: the signal
};

// Forks; the child runs `body` with a sink that carries each event to
// `target` here and exits 0 (3 when `body` throws). A child not done after
// `timeout_seconds` is killed. Crash signals keep their default action in the
// child, and it writes no core file.
ProbeEnd RunProbeInChild(unsigned timeout_seconds, ProbeSink& target, const std::function<void(ProbeSink&)>& body);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
