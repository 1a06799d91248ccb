// The process-heap window around the module's calls, on the malloc
// replacement the command-line host links (host/heapfail): the allocations
// made inside are counted, the n-th one fails on demand, and the blocks they
// leave are counted after the unload. The replacement hands every call on to
// the next allocator, a preloaded sanitizer's included. Null in builds
// without the replacement (the sanitizers own malloc there), and where
// another allocator has replaced malloc in the executable itself (valgrind),
// so that nothing is counted and no fault point could ever be reached.
#pragma once

#include <string>

#include "heurap_road/road_settings.h"

namespace heurap {
namespace tool {

// The window of this build and process, or null.
heurap::host::ModuleWindow* BuildHeapWindow();

// Why BuildHeapWindow() is null: "" when it is not, else the reason
// ("this build cannot fail the process heap (the sanitizers own it)", ...).
std::string ProcessHeapChecksOff();

// True when the window is off in this process although the build has it: a
// run says so in one line.
bool ProcessHeapReplaced();

}  // namespace tool
}  // namespace heurap
