/*
 * Keeps the name of the current step in a static buffer and, when a crash signal arrives, writes
 * it to standard error and exits with status 1. The buffer is fixed because a signal handler must
 * not allocate or touch a std::string that may be half changed.
 */
#include "crash_report.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEURAP_TOOL_SANITIZED 1
#endif

namespace heurap {
namespace tool {
namespace {

char g_step[208] = "starting";

#ifndef HEURAP_TOOL_SANITIZED

void Write(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Only async-signal-safe calls: write and _exit.
void OnSignal(int signal_number) {
    // The digits are made by hand, as printf is not async-signal-safe: 11 gives "11", while 6
    // gives "06" and is printed from its second character.
    char number[4] = {static_cast<char>('0' + signal_number / 10 % 10), static_cast<char>('0' + signal_number % 10),
                      '\0', '\0'};
    Write("heurap-host: signal ");
    Write(number[0] == '0' ? number + 1 : number);
    Write(signal_number == SIGABRT ? " (abort)" : " (a crash)");
    Write(" during: ");
    Write(g_step);
    Write("\n");
    _exit(1);
}
#endif

}  // namespace

void InstallCrashReport() {
#ifndef HEURAP_TOOL_SANITIZED
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(signal_number, &action, nullptr);
#endif
}

void SetCrashContext(const std::string& step) {
    // A longer step is cut so that the terminating NUL still fits.
    const std::size_t length = step.size() < sizeof g_step - 1 ? step.size() : sizeof g_step - 1;
    std::memcpy(g_step, step.data(), length);
    g_step[length] = '\0';
}

}  // namespace tool
}  // namespace heurap
