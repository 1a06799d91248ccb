// The process-heap window of this build of the command-line host, when this
// process's malloc calls reach the replacement.
#include "heap_window.h"

#ifdef HEURAP_TOOL_HEAPFAIL
#include "host/heapfail/process_heap_window.h"
#endif

namespace heurap {
namespace tool {

bool ProcessHeapReplaced() {
#ifdef HEURAP_TOOL_HEAPFAIL
    static const bool replaced = !heapfail::WatchesThisProcess();
    return replaced;
#else
    return false;
#endif
}

heurap::host::ModuleWindow* BuildHeapWindow() {
#ifdef HEURAP_TOOL_HEAPFAIL
    static heapfail::ProcessHeapWindow window;
    return ProcessHeapReplaced() ? nullptr : &window;
#else
    return nullptr;
#endif
}

std::string ProcessHeapChecksOff() {
#ifdef HEURAP_TOOL_HEAPFAIL
    if (!ProcessHeapReplaced()) return "";
    return "the process-heap checks are off: another allocator has replaced malloc in this process (valgrind?)";
#else
    return "this build cannot fail the process heap (the sanitizers own it)";
#endif
}

}  // namespace tool
}  // namespace heurap
