// Raw blocks from a host allocator, or from the process heap when there is
// none. The framework string and the object model allocate through these.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include "oru/interfaces/iallocator.h"

namespace oru::detail {

// Returns `size` bytes from `allocator->Allocate`, or from malloc when
// `allocator` is null. Throws std::bad_alloc when the source gives null.
inline void* allocate_raw(IAllocator* allocator, std::size_t size) {
    void* block = allocator ? allocator->Allocate(size) : std::malloc(size);
    if (!block) throw std::bad_alloc();
    return block;
}

// Returns `block` to `allocator->Free`, or to free when `allocator` is null.
inline void deallocate_raw(IAllocator* allocator, void* block) noexcept {
    if (allocator)
        allocator->Free(block);
    else
        std::free(block);
}

}  // namespace oru::detail
