// Runs the roads in a child process: the module's code never runs in the
// parent, which receives the events as they happen (see event_pipe.h), waits
// at most a timeout for the next one, and sees how the child ended.
//
// The child lives no longer than the run: it has a process group of its own
// (a module's own children are in it too), it is sent a signal when the tool
// dies however it dies, and the group is killed when the run ends. The run
// ends when the child ends, whoever else still holds the pipe. SIGINT and
// SIGTERM to the tool end the run as "interrupted".
#pragma once

#include <functional>
#include <string>

#include "run_events.h"

namespace heurap {
namespace tool {

struct ChildSettings {
    // No event from the child for this long (one call that does not return)
    // is a hang.
    unsigned timeout_seconds = 30;
    // A crash may leave a core file (RLIMIT_CORE as the tool got it);
    // otherwise the child writes none.
    bool core = false;
};

struct ChildEnd {
    enum class Kind { Exited, Signaled, TimedOut, Interrupted };
    Kind kind = Kind::Exited;
    int status = 0;  // Exited: the exit status
    int signal = 0;  // Signaled: the child's signal; Interrupted: the tool's (SIGINT or SIGTERM)
    // Signaled by a fault: "at address 0x10; backtrace: #0 libx.so+0x1234 (f+0x10) #1 ..."
    // as the crashing thread saw it; empty otherwise.
    std::string crash;
    // TimedOut during a thread run: "thread 3: http_session.AppendHtml", the
    // call each thread that had not returned was in; empty otherwise.
    std::string thread_calls;
};

// Forks; the child runs `body` with an observer that carries each event to
// `target` here, and exits with what `body` returns. A failure of the tool
// itself in the child (an exception out of `body`, memory or a thread the
// tool could not get, even where it ends in std::terminate) is reported
// through RunEvents::Error and exits 3. A child that sends nothing for
// `timeout_seconds` is killed. Throws std::system_error when it cannot fork.
ChildEnd RunInChild(const ChildSettings& settings, RunEvents& target, const std::function<int(RunEvents&)>& body);

inline ChildEnd RunInChild(unsigned timeout_seconds, RunEvents& target, const std::function<int(RunEvents&)>& body) {
    ChildSettings settings;
    settings.timeout_seconds = timeout_seconds;
    return RunInChild(settings, target, body);
}

// SIGINT or SIGTERM once either reached the tool while a child ran (or
// since), else 0. A run started after it ends at once as interrupted.
int Interruption();

// The exit status of a tool ended by `signal`: 128 + the signal (130, 143).
inline int InterruptedExitStatus(int signal) { return 128 + signal; }

}  // namespace tool
}  // namespace heurap
