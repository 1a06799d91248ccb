// Process-heap faults and block counts for the fuzz targets, which run under
// AddressSanitizer. The sanitizer owns malloc, so the C library's allocation
// functions cannot be replaced as the heapfail tests do; instead:
// - operator new and delete of the whole program are replaced here (that
//   covers every allocation the standard library makes for the module), and
// - the module's own calls of malloc, calloc, realloc and free are renamed in
//   a copy of the core library (objcopy --redefine-sym, see
//   fuzz/CMakeLists.txt) to the heurap_fuzz_* functions below.
// Both go through one window: while it is armed, the allocations of the
// calling thread are numbered from 1 and the n-th fails (std::bad_alloc from
// operator new, null from malloc), optionally with every later one. The host
// library's heap is not routed here, so host allocations are never failed by
// the window.
//
// LiveBlocks counts the process-heap blocks allocated and not yet freed by
// the calling thread, through the sanitizer's allocation hooks: equal counts
// before and after a run on one thread mean the run left no process-heap
// block behind.
#pragma once

#include <cstddef>

namespace fuzzheap {

void Arm(std::size_t n, bool fail_later = false) noexcept;
void Disarm() noexcept;
// Allocation calls counted, and failed, in the current (or last) window.
std::size_t Count() noexcept;
std::size_t Failures() noexcept;

// Blocks the calling thread allocated minus those it freed.
long LiveBlocks() noexcept;

class Window {
public:
    explicit Window(std::size_t n, bool fail_later = false) noexcept { Arm(n, fail_later); }
    ~Window() { Disarm(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

}  // namespace fuzzheap
