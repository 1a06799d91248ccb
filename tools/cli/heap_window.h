// The process-heap window around the module's calls, on the malloc
// replacement the command-line host links (host/heapfail): the allocations
// made inside are counted, the n-th one fails on demand, and the blocks they
// leave are counted after the unload. Null in builds without the
// replacement (the sanitizers own malloc there).
#pragma once

#include "heurap_road/road_settings.h"

namespace heurap {
namespace tool {

// The window of this build, or null.
heurap::host::ModuleWindow* BuildHeapWindow();

}  // namespace tool
}  // namespace heurap
