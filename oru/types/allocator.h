// A counted reference to the host allocator a framework string takes its heap
// blocks from, or null for the process heap (malloc/free).
//
// Copying adds a reference (AddRef), destruction drops one (Release); a null
// reference needs neither. A string keeps the allocator it was made with for
// its whole life.
#pragma once

#include <utility>

#include "oru/interfaces/iallocator.h"

namespace oru {

template <class CharT>
class Allocator {
public:
    using value_type = CharT;

    // Null: the process heap.
    Allocator() noexcept = default;

    // Takes a new reference on `allocator` (AddRef) when it is non-null.
    explicit Allocator(IAllocator* allocator) noexcept : m_allocator(allocator) { acquire(); }

    Allocator(const Allocator& other) noexcept : m_allocator(other.m_allocator) { acquire(); }

    // Drops the reference held so far and takes one on `other`'s allocator.
    Allocator& operator=(const Allocator& other) noexcept {
        Allocator copy(other);
        std::swap(m_allocator, copy.m_allocator);
        return *this;
    }

    // Most framework strings have no allocator: the test is laid out for that.
    ~Allocator() {
        if (__builtin_expect(m_allocator != nullptr, 0)) m_allocator->Release();
    }

    // The referenced allocator, or null. No reference is added.
    IAllocator* get() const noexcept { return m_allocator; }

private:
    void acquire() noexcept {
        if (m_allocator) m_allocator->AddRef();
    }

    IAllocator* m_allocator = nullptr;
};

}  // namespace oru
