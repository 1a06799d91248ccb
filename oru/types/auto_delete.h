// A holder of one heap block that a growing string displaced.
//
// When a string grows while its caller still reads from its old content (for
// example a text that lies inside the string), the string hands the old block
// to a holder instead of freeing it; the block is freed, exactly once, when
// the holder is reset or goes out of scope.
#pragma once

#include "oru/detail/allocate_raw.h"

namespace oru {
namespace types {

template <class CharT, class A>
class auto_delete {
public:
    auto_delete() noexcept = default;
    auto_delete(const auto_delete&) = delete;
    auto_delete& operator=(const auto_delete&) = delete;

    ~auto_delete() { release(); }

    // Frees the block held so far, then holds `block` (`units` code units
    // long), to be freed through `*allocator`. The allocator must outlive the
    // holder: it is the displacing string's own allocator field.
    void reset(CharT* block, const A* allocator, unsigned units) noexcept {
        release();
        m_block = block;
        m_allocator = allocator;
        m_units = units;
    }

    // The held block (null when empty) and its size in code units.
    const CharT* get() const noexcept { return m_block; }
    unsigned units() const noexcept { return m_units; }

private:
    void release() noexcept {
        if (m_block && m_allocator) oru::detail::deallocate_raw(m_allocator->get(), m_block);
        m_block = nullptr;
        m_allocator = nullptr;
        m_units = 0;
    }

    CharT* m_block = nullptr;
    const A* m_allocator = nullptr;
    unsigned m_units = 0;
};

}  // namespace types
}  // namespace oru
