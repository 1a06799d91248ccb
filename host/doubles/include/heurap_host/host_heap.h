// The heap behind every block and record of the host objects.
//
// Outside the sanitizers it takes memory from the C library's own entry points
// (__libc_malloc / __libc_free) rather than from malloc, so a test program that
// replaces malloc to make it fail on demand fails the module's process-heap
// allocations only, never the host's bookkeeping. Under AddressSanitizer and
// ThreadSanitizer (which own malloc and need to see every block) it is malloc.
#pragma once

#include <cstddef>
#include <new>

namespace heurap {
namespace host {

// Returns a block of `size` bytes (at least one byte is reserved for size 0),
// or null when the heap is exhausted. Never throws.
void* HostHeapAllocate(std::size_t size) noexcept;

// Returns a block of HostHeapAllocate; null is accepted and ignored.
void HostHeapFree(void* block) noexcept;

// A standard allocator over the host heap, for the containers inside the host
// objects. allocate throws std::bad_alloc on exhaustion.
template <class T>
struct HostHeapAllocator {
    using value_type = T;

    HostHeapAllocator() noexcept = default;
    template <class U>
    HostHeapAllocator(const HostHeapAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        void* block = HostHeapAllocate(n * sizeof(T));
        if (block == nullptr) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { HostHeapFree(block); }

    template <class U>
    bool operator==(const HostHeapAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const HostHeapAllocator<U>&) const noexcept {
        return false;
    }
};

}  // namespace host
}  // namespace heurap
