// The probe's child process: fork, a pipe of event lines, a deadline.
#include "tools/cli/inspect/probe_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "tools/cli/inspect/probe_events.h"
#include "tools/cli/monotonic_clock.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

[[noreturn]] void RunChild(int fd, const std::function<void(ProbeSink&)>& body) {
    // A crash ends the child by its signal, for the parent to name the call.
    for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(number, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    int status = 0;
    ProbeEventWriter writer(fd);
    try {
        body(writer);
    } catch (...) {
        status = 3;
    }
    close(fd);
    // No exit handlers: they belong to the parent, and a module's objects a
    // broken module never freed must not be destroyed here.
    _exit(status);
}

}  // namespace

ProbeEnd RunProbeInChild(unsigned timeout_seconds, ProbeSink& target, const std::function<void(ProbeSink&)>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        close(fds[0]);
        close(fds[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (child == 0) {
        close(fds[0]);
        RunChild(fds[1], body);
    }
    close(fds[1]);
    ProbeEventReader reader(target);
    const long long deadline = MonotonicMs() + static_cast<long long>(timeout_seconds) * 1000;
    bool timed_out = false;
    char buffer[65536];
    for (;;) {
        const long long left = deadline - MonotonicMs();
        if (left <= 0) {
            timed_out = true;
            break;
        }
        struct pollfd wait = {fds[0], POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left < 1000 ? left : 1000));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        reader.Feed(buffer, static_cast<std::size_t>(got));
    }
    close(fds[0]);
    int status = 0;
    // The pipe closed: the child is ending; it still gets until the deadline.
    while (!timed_out) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) break;
        if (MonotonicMs() >= deadline) {
            timed_out = true;
            break;
        }
        const struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    ProbeEnd end;
    if (timed_out) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        end.kind = ProbeEnd::Kind::TimedOut;
    } else if (WIFSIGNALED(status)) {
        end.kind = ProbeEnd::Kind::Signaled;
        end.signal = WTERMSIG(status);
    } else {
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    }
    return end;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
