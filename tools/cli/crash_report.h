// What the child that runs the module says about its own crash before it
// dies: the faulting address and a backtrace of the crashing thread, each
// frame as the file it lies in plus its offset there, and the exported
// symbol it lies in where the file has one ("libx.so+0x1a2b (Fn+0x1b)",
// ready for addr2line). The child then dies by the signal as before, so the
// parent still sees the signal (and a core file may be written).
#pragma once

namespace heurap {
namespace tool {

// In the child: catches SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT on any
// thread and writes "at address 0x..; backtrace: #0 ... #1 ..." (one line, no
// newline) to `fd`, then lets the signal end the process. Loads what the
// backtrace needs beforehand, so the handler does not allocate the first time.
void CatchCrashes(int fd);

}  // namespace tool
}  // namespace heurap
