// Turns a crash inside the module into one line that names the step the host
// was making ("heurap-host: signal 11 (a crash) during: http session: ..."),
// instead of a bare "Segmentation fault". Not installed under the sanitizers,
// whose own reports say more.
#pragma once

#include <string>

namespace heurap {
namespace tool {

// Installs the handlers for SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT.
void InstallCrashReport();

// Names the step in progress (kept to its first 200 bytes).
void SetCrashContext(const std::string& step);

}  // namespace tool
}  // namespace heurap
