// The child process that runs the roads: its start (own process group, a
// signal when the tool dies, crash reports, the tool's own failures), and the
// parent's watch over it (events, the timeout between them, its end, SIGINT
// and SIGTERM to the tool).
#include "child_process.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#elif defined(__FreeBSD__)
#include <sys/procctl.h>
#endif
#include <execinfo.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "crash_report.h"
#include "event_pipe.h"
#include "exit_status.h"
#include "heurap_road/module_calls.h"
#include "heurap_road/thread_calls.h"
#include "monotonic_clock.h"

namespace heurap {
namespace tool {
namespace {

// The bytes of the progress pipe: one mark of progress, or a mark before the
// calls the threads are in.
constexpr char kProgressMark = 0;
constexpr char kThreadCallsMark = 1;

void SetNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// ---- The parent's signals: SIGINT/SIGTERM remembered, SIGCHLD too, each
// waking the watch loop through a pipe of its own.

volatile sig_atomic_t g_interruption = 0;
int g_wake[2] = {-1, -1};

void OnParentSignal(int number) {
    if (number == SIGINT || number == SIGTERM) g_interruption = number;
    const int saved = errno;
    const char byte = 0;
    if (write(g_wake[1], &byte, 1) < 0) {
        // The pipe is full: the loop is awake already.
    }
    errno = saved;
}

void InstallParentHandlers() {
    if (g_wake[0] >= 0) return;
    if (pipe(g_wake) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    for (const int fd : g_wake) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
        SetNonBlocking(fd);
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = &OnParentSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGINT, SIGTERM, SIGCHLD}) sigaction(number, &action, nullptr);
}

void DrainWake() {
    char bytes[64];
    while (read(g_wake[0], bytes, sizeof bytes) > 0) {
    }
}

// ---- The child's start.

// Kills the child's whole process group: the child and whatever the module
// started in it.
void KillOwnGroup(int) { kill(0, SIGKILL); }

// The child dies with the tool, however the tool dies: a signal from the
// kernel where there is one, otherwise a thread that watches the parent.
void DieWithParent(pid_t parent) {
    signal(SIGHUP, &KillOwnGroup);
#if defined(__linux__)
    prctl(PR_SET_PDEATHSIG, SIGHUP);
#elif defined(__FreeBSD__)
    int number = SIGHUP;
    procctl(P_PID, 0, PROC_PDEATHSIG_CTL, &number);
#else
    std::thread([parent] {
        while (getppid() == parent) {
            const struct timespec pause = {0, 100 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        KillOwnGroup(0);
    }).detach();
#endif
    // The tool died before the signal was asked for.
    if (getppid() != parent) KillOwnGroup(0);
}

// The objects mapped when the child started (the tool and its libraries):
// a std::terminate with none but these on the stack is the tool's own.
constexpr std::size_t kMaxStartObjects = 512;
std::uintptr_t g_start_objects[kMaxStartObjects];
std::size_t g_start_object_count = 0;
RunEvents* g_child_observer = nullptr;

int RememberObject(struct dl_phdr_info* info, std::size_t, void*) {
    if (g_start_object_count < kMaxStartObjects) g_start_objects[g_start_object_count++] = info->dlpi_addr;
    return 0;
}

bool MappedAtStart(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0) return true;  // not code of any object the module brought
    for (std::size_t i = 0; i < g_start_object_count; ++i) {
        if (reinterpret_cast<std::uintptr_t>(info.dli_fbase) == g_start_objects[i]) return true;
    }
    // The executable's base reads 0 in its program headers when it is not
    // position-independent.
    Dl_info self;
    return dladdr(reinterpret_cast<void*>(&MappedAtStart), &self) != 0 && self.dli_fbase == info.dli_fbase;
}

// std::terminate in the child. Called from the module's code (a frame of an
// object loaded after the start on the stack), it is the module's abort. From
// the tool's code alone - a std::thread that could not start, memory for its
// records - it is the tool's failure, exit 3.
[[noreturn]] void OnTerminate() {
    void* frames[64];
    const int depth = backtrace(frames, 64);
    bool module_frame = false;
    for (int i = 0; i < depth; ++i) module_frame = module_frame || !MappedAtStart(frames[i]);
    if (!module_frame && g_child_observer != nullptr) {
        std::string what = "std::terminate outside the module's code";
        if (const std::exception_ptr current = std::current_exception()) {
            try {
                std::rethrow_exception(current);
            } catch (const std::exception& error) {
                what = error.what();
            } catch (...) {
            }
        }
        g_child_observer->Error("the tool failed (" + what + "): a thread or memory it needed could not be had");
        _exit(kToolFailure);
    }
    signal(SIGABRT, SIG_DFL);
    std::abort();
}

// In the child: a byte on `fd` whenever module calls returned since the last
// look, twice a second. The threads of a thread run send no event per call;
// this is their progress. At a look without progress during a thread run it
// sends the calls the threads are in instead (kThreadCallsMark, the text, a
// newline), for the parent to name should the wait become a hang. Without a
// thread to spare (a resource limit) the events alone tell progress.
void WatchProgress(int fd) {
    try {
        std::thread([fd] {
            std::uint64_t seen = heurap::host::ModuleCallsReturned();
            for (;;) {
                const struct timespec pause = {0, 500 * 1000 * 1000};
                nanosleep(&pause, nullptr);
                const std::uint64_t now = heurap::host::ModuleCallsReturned();
                std::string message(1, kProgressMark);
                if (now == seen) {
                    const std::string calls = heurap::host::ThreadCallsInProgress();
                    if (calls.empty()) continue;
                    message = kThreadCallsMark + calls + "\n";
                }
                seen = now;
                if (write(fd, message.data(), message.size()) < 0 && errno != EAGAIN) return;
            }
        }).detach();
    } catch (const std::system_error&) {
    }
}

void SetUpChild(pid_t parent, const ChildSettings& settings, int crash_fd, int progress_fd) {
    for (const int number : {SIGINT, SIGTERM, SIGCHLD}) signal(number, SIG_DFL);
    close(g_wake[0]);
    close(g_wake[1]);
    setpgid(0, 0);
    DieWithParent(parent);
    signal(SIGPIPE, SIG_IGN);
    if (!settings.core) {
        struct rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
    }
    // A crash ends the child by its signal, for the parent to report (the
    // sanitizers' handlers replaced too: the parent names the call), after the
    // handler has told the parent where.
    CatchCrashes(crash_fd);
    g_start_object_count = 0;
    dl_iterate_phdr(&RememberObject, nullptr);
    std::set_terminate(&OnTerminate);
    WatchProgress(progress_fd);
}

[[noreturn]] void RunChild(int fd, const std::function<int(RunEvents&)>& body) {
    int status = kToolFailure;
    const std::unique_ptr<RunEvents> writer = MakeEventWriter(fd);
    g_child_observer = writer.get();
    try {
        status = body(*writer);
    } catch (const std::bad_alloc&) {
        writer->Error("out of memory in the tool itself");
        status = kToolFailure;
    } catch (const std::exception& error) {
        writer->Error(std::string("the tool failed: ") + error.what());
        status = kToolFailure;
    }
    close(fd);
    _exit(status);
}

// ---- The parent's watch.

// Reads what is in `fd` now (non-blocking) into `reader`; false at its end.
bool ReadEvents(int fd, EventReader& reader, std::vector<char>& buffer, bool* got_any) {
    for (;;) {
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got > 0) {
            reader.Feed(buffer.data(), static_cast<std::size_t>(got));
            *got_any = true;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Reads what is in the progress pipe `fd` now: true when module calls
// returned (the threads' calls then forgotten), else the last complete report
// of the threads' calls kept in `calls`, `partial` holding what came of the
// next.
bool ReadProgress(int fd, std::string* partial, std::string* calls) {
    bool progress = false;
    char bytes[512];
    for (;;) {
        const ssize_t got = read(fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            const char byte = bytes[i];
            if (byte == kProgressMark) {
                progress = true;
                partial->clear();
                calls->clear();
            } else if (byte == kThreadCallsMark) {
                partial->assign(1, byte);
            } else if (byte == '\n' && !partial->empty()) {
                calls->assign(*partial, 1, std::string::npos);
                partial->clear();
            } else if (!partial->empty()) {
                partial->push_back(byte);
            }
        }
    }
    return progress;
}

std::string ReadCrash(int fd) {
    std::string text;
    char chunk[512];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got > 0) {
            text.append(chunk, static_cast<std::size_t>(got));
        } else if (!(got < 0 && errno == EINTR)) {
            break;
        }
    }
    return text;
}

// True once the child has ended; it is left unreaped (a zombie), so that its
// process group id cannot be taken by another process before it is killed.
bool ChildEnded(pid_t child) {
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child;
}

int Reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void CloseBoth(int fds[2]) {
    close(fds[0]);
    close(fds[1]);
}

}  // namespace

int Interruption() { return static_cast<int>(g_interruption); }

ChildEnd RunInChild(const ChildSettings& settings, RunEvents& target, const std::function<int(RunEvents&)>& body) {
    InstallParentHandlers();
    ChildEnd end;
    if (g_interruption != 0) {
        end.kind = ChildEnd::Kind::Interrupted;
        end.signal = g_interruption;
        return end;
    }
    int events[2];
    int crash[2];
    int progress[2];
    if (pipe(events) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    if (pipe(crash) != 0) {
        const int error = errno;
        CloseBoth(events);
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    if (pipe(progress) != 0) {
        const int error = errno;
        CloseBoth(events);
        CloseBoth(crash);
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    for (const int fd : {events[0], events[1], crash[0], crash[1], progress[0], progress[1]}) {
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    SetNonBlocking(progress[1]);
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        const int error = errno;
        CloseBoth(events);
        CloseBoth(crash);
        CloseBoth(progress);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (child == 0) {
        close(events[0]);
        close(crash[0]);
        close(progress[0]);
        SetUpChild(parent, settings, crash[1], progress[1]);
        RunChild(events[1], body);
    }
    // Asked on both sides, so that the group exists before either goes on.
    setpgid(child, child);
    close(events[1]);
    close(crash[1]);
    close(progress[1]);
    SetNonBlocking(events[0]);
    SetNonBlocking(crash[0]);
    SetNonBlocking(progress[0]);

    EventReader reader(target);
    std::vector<char> buffer(65536);
    std::string progress_text;  // an unfinished report of the threads' calls
    const long long timeout_ms = static_cast<long long>(settings.timeout_seconds) * 1000;
    long long deadline = MonotonicMs() + timeout_ms;
    bool open = true;
    bool ended = false;
    for (;;) {
        if (ChildEnded(child)) {
            // What the child wrote before it ended is in the pipe; a process
            // the module started may hold the pipe open, but the run is over.
            bool got_any = false;
            if (open) ReadEvents(events[0], reader, buffer, &got_any);
            ended = true;
            break;
        }
        if (g_interruption != 0) {
            end.kind = ChildEnd::Kind::Interrupted;
            end.signal = g_interruption;
            break;
        }
        const long long left = deadline - MonotonicMs();
        if (left <= 0) {
            end.kind = ChildEnd::Kind::TimedOut;
            break;
        }
        struct pollfd wait[3] = {{open ? events[0] : -1, POLLIN, 0}, {g_wake[0], POLLIN, 0}, {progress[0], POLLIN, 0}};
        const int ready = poll(wait, 3, static_cast<int>(left < 1000 ? left : 1000));
        if (ready <= 0) continue;
        if (wait[1].revents != 0) DrainWake();
        if ((wait[2].revents & POLLIN) != 0 && ReadProgress(progress[0], &progress_text, &end.thread_calls)) {
            deadline = MonotonicMs() + timeout_ms;  // module calls returned: no hang
        }
        if (open && wait[0].revents != 0) {
            bool got_any = false;
            open = ReadEvents(events[0], reader, buffer, &got_any);
            // Every event is progress: the timeout counts from the last one.
            if (got_any) deadline = MonotonicMs() + timeout_ms;
        }
    }
    close(events[0]);
    close(progress[0]);
    // The child's group goes, whatever is left in it; then the child is reaped.
    kill(-child, SIGKILL);
    if (!ended) kill(child, SIGKILL);
    const int status = Reap(child);
    const std::string crash_text = ReadCrash(crash[0]);
    close(crash[0]);
    if (!ended) return end;
    if (WIFSIGNALED(status)) {
        end.kind = ChildEnd::Kind::Signaled;
        end.signal = WTERMSIG(status);
        end.crash = crash_text;
    } else {
        end.kind = ChildEnd::Kind::Exited;
        end.status = WIFEXITED(status) ? WEXITSTATUS(status) : kToolFailure;
    }
    return end;
}

}  // namespace tool
}  // namespace heurap
