// The fuzzers' process heap: the renamed malloc family, counted and failed in its window.
#include "process_heap_faults.h"

#include <cerrno>
#include <cstdlib>
#include <new>

#include <sanitizer/allocator_interface.h>

#include "host/heapfail/fault_window.h"

namespace {

// Operator new and the heurap_fuzz_* functions draw on this one numbering: a new followed by a
// heurap_fuzz_malloc in a window armed with n = 2 fails the malloc.
thread_local heapfail::FaultWindow t_window = {false, false, 0, 0, 0};

bool ShouldFail() noexcept { return t_window.NextCallFails(); }

// Per thread: libFuzzer's own threads allocate while a run is going on.
thread_local long t_live_blocks = 0;

// An injected failure returns before the real allocator is reached, so it never changes this
// count.
void OnMalloc(const volatile void*, std::size_t) { ++t_live_blocks; }
void OnFree(const volatile void*) { --t_live_blocks; }

// Blocks allocated before this initializer runs are not counted, so only differences between two
// readings mean anything.
const int g_hooks_installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

// A zero size becomes 1 because operator new must not return null on success, while malloc(0) may.
void* New(std::size_t size) {
    if (ShouldFail()) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

// Reports failure as null, since an exception leaving a noexcept function would end the process.
void* NewNoThrow(std::size_t size) noexcept {
    if (ShouldFail()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace fuzzheap {

void Arm(std::size_t n, bool fail_later) noexcept { t_window.Arm(n, fail_later); }
// Clears only the flag, so Count and Failures stay readable after the window closes.
void Disarm() noexcept { t_window.armed = false; }
std::size_t Count() noexcept { return t_window.count; }
std::size_t Failures() noexcept { return t_window.failures; }

long LiveBlocks() noexcept {
    (void)g_hooks_installed;
    return t_live_blocks;
}

}  // namespace fuzzheap

void* operator new(std::size_t size) { return New(size); }
void* operator new[](std::size_t size) { return New(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewNoThrow(size); }
// The deletes never consult the window: a release takes no number and cannot fail.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// The module's own malloc family, renamed in the fuzz copy of the core.
extern "C" {

void* heurap_fuzz_malloc(std::size_t size) {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return std::malloc(size);
}

void* heurap_fuzz_calloc(std::size_t count, std::size_t size) {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return std::calloc(count, size);
}

// An injected failure leaves the old block valid and still the caller's, as a failed realloc does.
void* heurap_fuzz_realloc(void* block, std::size_t size) {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return std::realloc(block, size);
}

void heurap_fuzz_free(void* block) { std::free(block); }
}
