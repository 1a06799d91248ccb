// The host's heap: memory of every object made through a host object factory,
// and of every framework string that was given an allocator.
#pragma once

#include <cstddef>

#include "oru/interfaces/iobject.h"

namespace oru {

struct IAllocator : IObject {
    static constexpr unsigned IID = 0x9cca5603u;

    // Returns a block of `size` bytes, or null when the heap is exhausted.
    virtual void* Allocate(std::size_t size) = 0;
    // Resizes a block; part of the host's table, never called by the module.
    virtual void* Reallocate(void* block, std::size_t size) = 0;
    // Returns a block that Allocate of this allocator handed out.
    virtual void Free(void* block) = 0;

protected:
    ~IAllocator() = default;
};

}  // namespace oru
