// The process-heap window of this build of the command-line host.
#include "heap_window.h"

#ifdef HEURAP_TOOL_HEAPFAIL
#include "host/heapfail/process_heap_window.h"
#endif

namespace heurap {
namespace tool {

heurap::host::ModuleWindow* BuildHeapWindow() {
#ifdef HEURAP_TOOL_HEAPFAIL
    static heapfail::ProcessHeapWindow window;
    return &window;
#else
    return nullptr;
#endif
}

}  // namespace tool
}  // namespace heurap
