// A process heap that fails on demand, for allocation-failure tests.
//
// failing_malloc.cpp replaces malloc, free, calloc, realloc, reallocarray,
// posix_memalign, aligned_alloc, memalign, valloc and pvalloc of the whole
// program. Every call is forwarded to the next allocator in the lookup order
// (dlsym(RTLD_NEXT, ...)): the C library's, or a preloaded sanitizer
// runtime's, which so sees every block the program and its modules allocate.
// The calls made while that allocator is looked up are served from a small
// static arena. libstdc++'s operator new goes through malloc, so a failed call
// surfaces there as std::bad_alloc.
//
// Nothing fails until a thread arms a window. Inside the window the
// allocation calls of that thread alone (free does not count; realloc to size
// 0 of a live block does not count either) are numbered from 1; the n-th
// returns null (errno ENOMEM; posix_memalign returns ENOMEM), optionally with
// every later one too. Other threads, and calls outside the window, always
// succeed, so GoogleTest and the host double are untouched as long as the
// window encloses only the call under test.
//
// Blocks allocated inside a window are remembered until they are freed (on
// any thread, inside a window or not): LiveBlocks() is how many are left, so
// that a caller sees the blocks an operation kept.
//
// Test programs named *_heapfail_test.cpp and the command-line host link the
// replacement; neither is built with it under the sanitizers, which own
// malloc themselves. A tool that replaces malloc in the executable itself
// (valgrind's) takes the calls before they reach here: WatchesThisProcess()
// tells, so that a program stands aside instead of counting nothing.
//
// A sweep that fails each allocation of an operation in turn:
//
//   for (std::size_t n = 1;; ++n) {
//       heapfail::Arm(n);
//       const int code = OperationUnderTest();
//       heapfail::Disarm();
//       if (!heapfail::Triggered()) break;  // the operation made fewer than n calls
//       EXPECT_EQ(code, oru::result::OutOfMemory) << "allocation " << n;
//   }
//
// heapfail::Window does the Arm/Disarm pair for a scope.
#pragma once

#include <cstddef>

namespace heapfail {

// Opens a window on the calling thread and resets its counters. The n-th
// allocation call of the window fails; with `fail_later` every call after it
// fails as well. n = 0 fails nothing and only counts (to measure how many
// allocations an operation makes). Arming again restarts the window.
void Arm(std::size_t n, bool fail_later = false) noexcept;

// Closes the calling thread's window: later calls are neither counted nor
// failed. Count() and Triggered() keep the window's values until the next Arm.
void Disarm() noexcept;

// Reopens the calling thread's window without resetting its counters (after
// Disarm), so that only the stretches between Resume and Disarm count.
void Resume() noexcept;

// Blocks allocated inside any window since the last ForgetBlocks and not
// freed since (up to 65536 are remembered at once).
std::size_t LiveBlocks() noexcept;

// Forgets every remembered block.
void ForgetBlocks() noexcept;

// Allocation calls the calling thread made in its current (or last) window,
// the failed ones included.
std::size_t Count() noexcept;

// Allocation calls that the calling thread's current (or last) window failed.
std::size_t Failures() noexcept;

// True when the current (or last) window failed at least one call, that is,
// when the operation reached its n-th allocation.
inline bool Triggered() noexcept { return Failures() != 0; }

// True when the program's malloc calls come here: a counted window sees an
// allocation. False when another allocator has replaced these functions.
bool WatchesThisProcess() noexcept;

// Arms a window for the lifetime of the object and disarms it at the end.
class Window {
public:
    explicit Window(std::size_t n, bool fail_later = false) noexcept { Arm(n, fail_later); }
    ~Window() { Disarm(); }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

}  // namespace heapfail
