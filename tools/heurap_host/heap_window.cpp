/*
 * Gives the host a window on the heapfail allocator, which counts the allocations made while the
 * window is open and can fail a chosen one. Start comes first, then Enter and Leave around each
 * stretch to be counted. Builds without HEURAP_TOOL_HEAPFAIL return null, and callers must expect
 * it.
 */
#include "heap_window.h"

#ifdef HEURAP_TOOL_HEAPFAIL
#include "heapfail/failing_malloc.h"
#endif

namespace heurap {
namespace tool {

#ifdef HEURAP_TOOL_HEAPFAIL
namespace {

// Windows are per thread: each road's thread opens its own.
class HeapWindow final : public heurap::host::ModuleWindow {
public:
    // Arms the failure point but leaves the window closed: counting waits for Enter, so the host's
    // own allocations in between stay out of it.
    void Start(std::size_t fail_at) override {
        heapfail::ForgetBlocks();
        heapfail::Arm(fail_at);
        heapfail::Disarm();
    }
    void Enter() override { heapfail::Resume(); }
    void Leave() override { heapfail::Disarm(); }
    std::size_t Allocations() const override { return heapfail::Count(); }
    std::size_t Failures() const override { return heapfail::Failures(); }
    std::size_t LiveBlocks() const override { return heapfail::LiveBlocks(); }
};

}  // namespace

heurap::host::ModuleWindow* ProcessHeapWindow() {
    // One object serves the whole process and holds no data of its own; callers must not delete
    // it.
    static HeapWindow window;
    return &window;
}
#else
heurap::host::ModuleWindow* ProcessHeapWindow() { return nullptr; }
#endif

}  // namespace tool
}  // namespace heurap
