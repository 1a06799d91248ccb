// The command-line host run as a separate process: its arguments, limits, output and exit status.
#include "tests/tools/support/tool_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

// Runs a program in a forked child and collects its output and the way it ended. RunProgram
// prepares the files, arguments, environment and terminal first, then forks; the child only wires
// up its descriptors and limits and calls execve, while the parent polls until waitpid reaps it.
// RunTool and RunToolOn put the host program and the module in front of the same path.
// LiveProcessesOfSession looks for what a run left behind: with own_session set, the child's pid
// is also its session id.
extern char** environ;

namespace heurap {
namespace tool_test {
namespace {

// A temporary file, removed when this goes away.
class TemporaryFile {
public:
    TemporaryFile() {
        char name[] = "/tmp/heurap_tool_run_XXXXXX";
        m_fd = mkstemp(name);
        if (m_fd < 0) throw std::runtime_error(std::string("mkstemp: ") + std::strerror(errno));
        m_path = name;
    }
    ~TemporaryFile() {
        close(m_fd);
        unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Descriptor() const { return m_fd; }
    const std::string& Path() const { return m_path; }
    // Opens the file anew by its path, so reading does not move the offset that the running child
    // shares through the inherited descriptor.
    std::string Content() const {
        std::ifstream file(m_path, std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }

private:
    int m_fd = -1;
    std::string m_path;
};

// The environment of this process, with the sanitizers told to leave a
// crash's signal alone: a module's crash is the host's to report, and the
// test asks for the signal, not for a sanitizer's report of it.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> environment;
    std::string asan = "ASAN_OPTIONS=handle_segv=0";
    std::string tsan = "TSAN_OPTIONS=handle_segv=0";
    std::vector<std::string> given;
    for (char** entry = environ; *entry != nullptr; ++entry) given.push_back(*entry);
    given.insert(given.end(), extra.begin(), extra.end());
    for (const std::string& variable : given) {
        if (variable.rfind("ASAN_OPTIONS=", 0) == 0) {
            // The sanitizers let a later option override an earlier one, so the suffix wins:
            // "handle_segv=1" becomes "handle_segv=1:handle_segv=0". Entries from `extra` come
            // after the inherited ones and so replace an inherited value of the same variable.
            asan = variable + ":handle_segv=0";
        } else if (variable.rfind("TSAN_OPTIONS=", 0) == 0) {
            tsan = variable + ":handle_segv=0";
        } else {
            environment.push_back(variable);
        }
    }
    environment.push_back(asan);
    environment.push_back(tsan);
    return environment;
}

// The master side of a new pseudo-terminal, read without blocking.
int OpenTerminal(std::string& slave) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        throw std::runtime_error(std::string("pseudo-terminal: ") + std::strerror(errno));
    }
    slave = ptsname(master);
    // Without O_NONBLOCK a silent program would hold the caller in read, and its polling loop
    // would reach neither waitpid nor the watchdog.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return master;
}

// Appends what the terminal holds, as the program wrote it (the terminal
// turns each newline into CR LF).
void ReadTerminal(int master, std::string& text) {
    char buffer[4096];
    // The loop ends on -1 as well as on 0: with nothing to read the call fails at once, which is
    // the normal way out here.
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
            // `text` carries over between calls, so a pair split across two reads is still joined:
            // "ab\r" followed by "\n" gives "ab\n".
            if (buffer[i] == '\n' && !text.empty() && text.back() == '\r') text.pop_back();
            text += buffer[i];
        }
    }
}

// The pointers lead into the strings' own buffers, so `strings` must stay alive and unchanged
// until execve has used them. The closing null marks the end of the array, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(&s[0]);
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

std::vector<std::string> ToolRun::ErrorLines() const {
    std::vector<std::string> lines;
    std::istringstream stream(err);
    // A final newline adds no empty line: "a\nb\n" gives two lines, and empty output gives none.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

const char* RealModule() { return HEURAP_MODULE_PATH; }
const char* HostProgram() { return HEURAP_HOST_PROGRAM; }
const char* AsanRuntime() { return UnderSanitizer() ? "" : HEURAP_ASAN_RUNTIME; }
std::string BrokenModule(const std::string& fault) {
    return std::string(HEURAP_BROKEN_MODULE_DIR) + "/libheurap_broken_" + fault + ".so";
}

ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolRunOptions& options) {
    TemporaryFile out;
    TemporaryFile err;
    TemporaryFile in;
    const std::string input_path = options.input_file.empty() ? in.Path() : options.input_file;
    if (options.input_file.empty() && write(in.Descriptor(), options.input.data(), options.input.size()) !=
                                          static_cast<ssize_t>(options.input.size())) {
        throw std::runtime_error("cannot write the tool's input");
    }
    // The program's own path goes first, as argv[0].
    std::vector<std::string> argv_strings{program};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env_strings = ChildEnvironment(options.environment);
    std::vector<char*> argv = Pointers(argv_strings);
    std::vector<char*> envp = Pointers(env_strings);

    std::string terminal_name;
    const int terminal = options.terminal ? OpenTerminal(terminal_name) : -1;

    int gone_reader[2] = {-1, -1};
    if (options.output_pipe_closed && pipe(gone_reader) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }

    // The argument and environment arrays are complete by now, so the child has none of them to
    // build between fork and execve.
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        int output = out.Descriptor();
        int error = err.Descriptor();
        // This must come before the terminal is opened: a session leader without a controlling
        // terminal can take the one it opens as its own.
        if (terminal >= 0 || options.own_session) setsid();
        if (terminal >= 0) {
            output = error = open(terminal_name.c_str(), O_RDWR);
        }
        // An output file takes standard output away from the terminal, but standard error stays on
        // it. The file has to exist already, since open is not asked to create it.
        if (!options.output_file.empty()) output = open(options.output_file.c_str(), O_WRONLY);
        if (options.output_pipe_closed) {
            close(gone_reader[0]);
            output = gone_reader[1];
        }
        // Opening the path again starts reading at offset 0; the descriptor that wrote the input
        // stands at its end.
        const int input = open(input_path.c_str(), O_RDONLY);
        if (input < 0 || output < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(output, STDOUT_FILENO) < 0 ||
            dup2(error, STDERR_FILENO) < 0) {
            // _exit skips the exit handlers and buffered output copied from the test process.
            // Status 126 stands for a failed setup and 127 for a failed execve.
            _exit(126);
        }
        // Closed only after the dup2 calls, so that descriptor 1 is really free when the program
        // starts.
        if (options.close_output) close(STDOUT_FILENO);
        for (const auto& limit :
             {std::make_pair(RLIMIT_AS, options.address_space), std::make_pair(RLIMIT_FSIZE, options.file_size),
              std::make_pair(RLIMIT_STACK, options.stack)}) {
            // A cap of 0 leaves the inherited limit alone. Otherwise the soft and the hard limit
            // are both set, so an unprivileged program cannot raise it again.
            if (limit.second == 0) continue;
            const rlimit cap{limit.second, limit.second};
            if (setrlimit(limit.first, &cap) != 0) _exit(126);
        }
        // The input, the output and the terminal are open by now, so their relative paths were
        // resolved in the test's directory; a relative program path is resolved in the new one.
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }

    // The parent has to drop the read end as well, or the pipe would still have a reader and the
    // program's writes would not fail.
    if (options.output_pipe_closed) {
        close(gone_reader[0]);
        close(gone_reader[1]);
    }

    ToolRun run;
    run.pid = pid;
    std::string shown;  // what the terminal showed
    const auto started = std::chrono::steady_clock::now();
    const auto deadline = started + std::chrono::seconds(options.watchdog_seconds);
    int raw = 0;
    for (;;) {
        // Drained on every turn, because a terminal buffers only a limited amount and a program
        // that fills it would block in write.
        if (terminal >= 0) ReadTerminal(terminal, shown);
        const pid_t done = waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + std::strerror(errno));
        // With no text to wait for, the delay counts from the start, so a delay of 0 is due on the
        // first pass. Otherwise the whole output so far is searched each time, which finds a text
        // written in several pieces.
        const bool signal_due =
            options.signal_after.empty()
                ? std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(options.signal_delay_ms)
                : out.Content().find(options.signal_after) != std::string::npos;
        if (options.send_signal != 0 && !run.signal_sent && signal_due) {
            run.signal_sent = true;
            kill(pid, options.send_signal);
        }
        // The flag makes this a single kill. The loop then goes on until waitpid reaps the child,
        // so no zombie is left.
        if (std::chrono::steady_clock::now() > deadline && !run.killed_by_watchdog) {
            run.killed_by_watchdog = true;
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An exit with 3 gives status 3 and signal 0; a death by SIGSEGV leaves status at -1 and sets
    // signal to 11 on Linux.
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
    run.out = out.Content();
    run.err = err.Content();
    if (terminal >= 0) {
        // Picks up what was written between the last drain and the exit, before the master is
        // closed.
        ReadTerminal(terminal, shown);
        close(terminal);
        run.out = shown;
    }
    return run;
}

ToolRun RunTool(const std::vector<std::string>& arguments, const ToolRunOptions& options) {
    return RunProgram(HostProgram(), arguments, options);
}

ToolRun RunToolOn(const std::string& module, std::vector<std::string> arguments, const ToolRunOptions& options) {
    // The module goes in front: {"--sweep", "heap"} becomes {"--module", module, "--sweep",
    // "heap"}.
    arguments.insert(arguments.begin(), {"--module", module});
    return RunTool(arguments, options);
}

std::vector<int> LiveProcessesOfSession(int session) {
    std::vector<int> alive;
    DIR* const proc = opendir("/proc");
    if (proc == nullptr) return alive;
    while (const dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        // atoi gives 0 for names that do not start with a number, such as "self", which drops the
        // entries that are not processes.
        if (pid <= 0) continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        // A process may end between the listing and this read; it is then skipped.
        if (!std::getline(stat, line)) continue;
        // "pid (comm) state ppid pgrp session ...": comm may hold spaces.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Cutting at the last ')' also copes with a name that contains one. From "12 (a b) S 1 12
        // 12" the stream reads S, 1, 12 and 12.
        std::istringstream fields(line.substr(close + 1));
        char state = 0;
        int ppid = 0;
        int group = 0;
        int its_session = 0;
        fields >> state >> ppid >> group >> its_session;
        if (its_session == session && state != 'Z' && state != 'X') alive.push_back(pid);
    }
    closedir(proc);
    return alive;
}

int CountOf(const std::string& text, const std::string& piece) {
    int count = 0;
    // Moving on by one character counts overlapping matches: "aa" occurs twice in "aaa".
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

}  // namespace tool_test
}  // namespace heurap
