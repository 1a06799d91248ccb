// Runs the command-line host of this build as a separate process, the way a
// person's shell or a CI script does: the arguments go to execve one by one
// (no shell reads them), and its standard output, standard error and exit
// status come back whole.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace heurap {
namespace tool_test {

struct ToolRun {
    int status = -1;  // the exit status, or -1 when a signal ended it
    int signal = 0;   // the signal that ended it, or 0
    bool killed_by_watchdog = false;
    bool signal_sent = false;
    int pid = 0;  // the tool's process id
    std::string out;
    std::string err;

    // The lines of standard error (each without its newline).
    std::vector<std::string> ErrorLines() const;
};

struct ToolRunOptions {
    std::vector<std::string> environment;  // NAME=VALUE set for the tool (ASAN_OPTIONS appended to)
    std::string directory;                 // the tool's working directory, when set
    int send_signal = 0;                   // a signal sent to the tool once `signal_after` holds,
    std::string signal_after;              // once its standard output holds this text,
    unsigned signal_delay_ms = 0;          // or this long after its start when `signal_after` is empty
    bool own_session = false;              // the tool leads a session of its own (ToolRun::pid names it)
    rlim_t file_size = 0;                  // an RLIMIT_FSIZE cap for the tool, when not 0
    rlim_t stack = 0;                      // an RLIMIT_STACK cap for the tool, when not 0
    std::string input;                     // standard input
    std::string input_file;                // standard input read from this file instead, when set
    rlim_t address_space = 0;              // an RLIMIT_AS cap for the tool, when not 0
    unsigned watchdog_seconds = 120;       // the tool is killed (and the run fails) after this long
    bool terminal = false;                 // standard output and error are one terminal, read into `out`
    std::string output_file;               // standard output goes to this file (/dev/full, say) instead
    bool close_output = false;             // the tool starts with standard output closed
    bool output_pipe_closed = false;       // standard output is a pipe whose reader has gone
};

// The module of this build, the host program, and a broken module by the
// fault it was built with ("crash_in_session", ...).
const char* RealModule();
const char* HostProgram();
// The AddressSanitizer runtime to preload for the sanitized broken module,
// or "" when this build has none (or runs under a sanitizer itself).
const char* AsanRuntime();
std::string BrokenModule(const std::string& fault);

// Runs `program` with `arguments`.
ToolRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const ToolRunOptions& options = ToolRunOptions());

// Runs the host with `arguments`.
ToolRun RunTool(const std::vector<std::string>& arguments, const ToolRunOptions& options = ToolRunOptions());

// Runs the host on `module` with `arguments` after --module.
ToolRun RunToolOn(const std::string& module, std::vector<std::string> arguments,
                  const ToolRunOptions& options = ToolRunOptions());

// The processes of the session `session` that are alive (not zombies), from
// /proc; empty where there is no /proc.
std::vector<int> LiveProcessesOfSession(int session);

// How often `piece` occurs in `text`.
int CountOf(const std::string& text, const std::string& piece);

// True when this build (and so the host and every module) runs under a
// sanitizer.
constexpr bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace tool_test
}  // namespace heurap
