#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

#include "event_pipe.h"
#include "exit_status.h"

namespace heurap {
namespace tool {
namespace {

long long NowMs() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

[[noreturn]] void RunChild(int fd, const std::function<int(RunEvents&)>& body) {
    // A crash ends the child by its signal, for the parent to report (the
    // sanitizers' handlers included: the parent names the call).
    for (const int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(number, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    int status = kToolFailure;
    EventWriter writer(fd);
    try {
        status = body(writer);
    } catch (const std::bad_alloc&) {
        writer.Error("out of memory in the tool itself");
    } catch (const std::exception& error) {
        writer.Error(std::string("the tool failed: ") + error.what());
    }
    close(fd);
    _exit(status);
}

}  // namespace

ChildEnd RunInChild(unsigned timeout_seconds, RunEvents& target, const std::function<int(RunEvents&)>& body) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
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
    EventReader reader(target);
    const long long deadline = NowMs() + static_cast<long long>(timeout_seconds) * 1000;
    bool timed_out = false;
    bool open = true;
    char buffer[65536];
    while (open) {
        const long long left = deadline - NowMs();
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
        if (got <= 0) {
            open = false;
        } else {
            reader.Feed(buffer, static_cast<std::size_t>(got));
        }
    }
    close(fds[0]);
    ChildEnd end;
    int status = 0;
    // The pipe closed: the child is ending; it still gets until the deadline.
    while (!timed_out) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) break;
        if (NowMs() >= deadline) {
            timed_out = true;
            break;
        }
        const struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (timed_out) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        end.kind = ChildEnd::Kind::TimedOut;
        return end;
    }
    if (WIFSIGNALED(status)) {
        end.kind = ChildEnd::Kind::Signaled;
        end.signal = WTERMSIG(status);
    } else {
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    }
    return end;
}

}  // namespace tool
}  // namespace heurap
