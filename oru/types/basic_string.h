// The framework string: a small-buffer string of code units, used as UTF-16
// (`string16_t`) for framework texts and as bytes (`string_t`).
//
// A content of up to 7 UTF-16 units or 15 bytes lives in the 16-byte buffer
// inside the object; a longer one in a heap block of (capacity + 1) units from
// the string's host allocator, or from malloc when it has none. The unit at
// position length() is always 0. Lengths and capacities count code units.
//
// Growth at least doubles the capacity (see basic_string_growth.h). The
// allocator is chosen at construction and never changes; a heap block is
// never given back before the string is destroyed or moved from.
//
// Errors: a content beyond the size limit (0x7FFFFFFE units for char16_t,
// 0xFFFFFFFD bytes for char) throws std::length_error; a heap source that
// gives no memory throws std::bad_alloc. In both cases the string is
// unchanged.
//
// What it does not attempt: iterators, searching, insertion in the middle,
// shrinking, character-set awareness.
#pragma once

#include <cstddef>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include "oru/detail/allocate_raw.h"
#include "oru/types/allocator.h"
#include "oru/types/basic_string_growth.h"
#include "oru/types/char_traits.h"

namespace oru::types {

template <class CharT, class Traits = oru::char_traits<CharT>, class A = oru::Allocator<CharT>>
class basic_string_t {
public:
    using value_type = CharT;
    using traits_type = Traits;
    using allocator_type = A;

    // Size limit L: the longest content is L - 1 units.
    static constexpr unsigned limit = sizeof(CharT) == 1 ? 0xFFFFFFFEu : 0x7FFFFFFFu;
    // Units that fit in the inline buffer before the terminator.
    static constexpr unsigned inline_capacity = 16 / sizeof(CharT) - 1;

    // Empty, on the process heap.
    basic_string_t() noexcept : m_data(m_inline), m_length(0), m_capacity(inline_capacity), m_allocator(), m_inline() {}

    // The units of `text` up to its first zero unit (none for a null `text`),
    // with a new reference on `allocator`.
    // Throws std::length_error, std::bad_alloc.
    basic_string_t(const CharT* text, const A& allocator = A())
        : m_data(m_inline), m_length(0), m_capacity(inline_capacity), m_allocator(allocator), m_inline() {
        if (text) append_by_traits(text, checked_count(Traits::length(text)));
    }

    // A copy of `other`'s content, with a new reference on its allocator;
    // a heap content gets capacity max(2 * inline_capacity, n) by the growth
    // rule: max(14, n) for char16_t, max(30, n) for char.
    // Throws std::bad_alloc.
    basic_string_t(const basic_string_t& other)
        : m_data(m_inline), m_length(0), m_capacity(inline_capacity), m_allocator(other.m_allocator), m_inline() {
        append_by_traits(other.m_data, other.m_length);
    }

    // Takes `other`'s heap block when it owns one, else copies its inline
    // content. Either way `other` is left empty (length 0, capacity of the
    // inline buffer) and keeps its allocator reference; the new string takes a
    // reference of its own.
    basic_string_t(basic_string_t&& other) noexcept
        : m_data(m_inline), m_length(0), m_capacity(inline_capacity), m_allocator(other.m_allocator), m_inline() {
        if (other.owns_block()) {
            m_data = other.m_data;
            m_length = other.m_length;
            m_capacity = other.m_capacity;
            other.reset_to_inline();
        } else {
            Traits::copy(m_inline, other.m_data, other.m_length + 1);
            m_length = other.m_length;
            other.m_length = 0;
            other.m_data[0] = CharT();
        }
    }

    // Copy assignment replaces the content and keeps this string's own
    // allocator. Strong guarantee: on std::bad_alloc the string is unchanged.
    basic_string_t& operator=(const basic_string_t& other) {
        if (this != &other) replace_content(other.m_data, other.m_length);
        return *this;
    }

    // Move assignment takes `other`'s heap block when both strings use the
    // same allocator (the block goes back to the same place); otherwise it
    // copies. `other` is left empty, as after a move construction.
    // Throws std::bad_alloc only when it must copy into a heap block.
    basic_string_t& operator=(basic_string_t&& other) {
        if (this == &other) return *this;
        if (other.owns_block() && other.m_allocator.get() == m_allocator.get()) {
            free_block();
            m_data = other.m_data;
            m_length = other.m_length;
            m_capacity = other.m_capacity;
            other.reset_to_inline();
        } else {
            replace_content(other.m_data, other.m_length);
            other.m_length = 0;
            other.m_data[0] = CharT();
        }
        return *this;
    }

    // Frees the owned heap block, if any; the allocator reference is released
    // after it.
    ~basic_string_t() { free_block(); }

    // Appends `count` units of `text`, which may lie inside this string: the
    // old block is freed only after the new content is written. Appending 0
    // units changes nothing, not even the terminator.
    // Throws std::length_error ("oru::basic_string_t::reserve_extra()") when
    // the content would reach the size limit, std::bad_alloc without memory.
    void append_by_traits(const CharT* text, unsigned count) {
        if (__builtin_expect(count == 0, 0)) return;
        if (__builtin_expect(count <= m_capacity - m_length, 1)) {
            Traits::move(m_data + m_length, text, count);
            m_length += count;
            m_data[m_length] = CharT();
            return;
        }
        append_growing(text, count);
    }

    // Makes room for `extra` more units after the content; nothing changes
    // when they already fit. The content is moved to the new block and the
    // old heap block is freed; its terminator is not written: the caller
    // writes its units, then the terminator.
    // Throws std::length_error ("oru::basic_string_t::reserve_extra()") when
    // extra >= L - length, std::bad_alloc without memory; string unchanged.
    void reserve_extra(unsigned extra) {
        if (m_capacity - m_length >= extra) return;
        install_block(m_length, extra, nullptr, 0, reserve_extra_text);
    }

    // Appends one unit. Throws as reserve_extra.
    void push_back(CharT unit) {
        // The unit fits (capacity - length >= 1): nothing to reserve.
        if (__builtin_expect(m_capacity != m_length, 1)) {
            m_data[m_length] = unit;
            ++m_length;
            m_data[m_length] = CharT();
            return;
        }
        push_back_growing(unit);
    }

    // Sets the length to `n`: a longer content is filled with `fill` from the
    // old length on, a shorter one is truncated (the capacity stays).
    // Throws as reserve_extra; string unchanged.
    void resize(unsigned n, CharT fill = CharT()) {
        if (n > m_capacity) reserve_extra(n - m_length);
        if (n > m_length) Traits::assign(m_data + m_length, n - m_length, fill);
        m_length = n;
        m_data[n] = CharT();
    }

    // Narrow assignment (char strings only): replaces the content with the
    // bytes of `text` up to its zero byte; a null `text` empties the string.
    // Growing discards the old content instead of copying it. `text` must not
    // lie inside this string's storage.
    // Throws std::length_error ("oru::basic_string_t::resize_extra_at") for a
    // text of 0xFFFFFFFE bytes or more, std::bad_alloc; string unchanged.
    template <class C = CharT, class = std::enable_if_t<std::is_same<C, char>::value>>
    void assign(const char* text) {
        const std::size_t size = text ? Traits::length(text) : 0;
        if (size >= limit) throw std::length_error(resize_extra_at_text);
        const unsigned n = static_cast<unsigned>(size);
        if (n > m_capacity)
            install_block(0, n, text, n, resize_extra_at_text);
        else
            Traits::copy(m_data, text, n);
        m_length = n;
        m_data[n] = CharT();
    }

    const CharT* data() const noexcept { return m_data; }
    CharT* data() noexcept { return m_data; }
    unsigned length() const noexcept { return m_length; }
    unsigned size() const noexcept { return m_length; }
    unsigned capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_length == 0; }

    // Unit `i`; i <= length() (position length() holds the terminator).
    const CharT& operator[](unsigned i) const noexcept { return m_data[i]; }
    CharT& operator[](unsigned i) noexcept { return m_data[i]; }

    const A& get_allocator() const noexcept { return m_allocator; }

    // Equal when the contents are equal unit for unit; allocators are not compared.
    friend bool operator==(const basic_string_t& a, const basic_string_t& b) noexcept {
        return a.m_length == b.m_length && Traits::compare(a.m_data, b.m_data, a.m_length) == 0;
    }
    friend bool operator!=(const basic_string_t& a, const basic_string_t& b) noexcept { return !(a == b); }

private:
    static constexpr const char* reserve_extra_text = "oru::basic_string_t::reserve_extra()";
    static constexpr const char* resize_extra_at_text = "oru::basic_string_t::resize_extra_at";

    // The growing half of append_by_traits, apart from the in-place path so
    // that it stays small enough to inline.
    void append_growing(const CharT* text, unsigned count) {
        install_block(m_length, count, text, count, reserve_extra_text);
        m_length += count;
        m_data[m_length] = CharT();
    }

    // Kept out of line so that the in-place push stays a few instructions in
    // its caller's loop.
    __attribute__((noinline)) void push_back_growing(CharT unit) {
        install_block(m_length, 1, nullptr, 0, reserve_extra_text);
        m_data[m_length] = unit;
        ++m_length;
        m_data[m_length] = CharT();
    }

    // The one growth step of every growing operation: takes a block for a
    // content of `keep + extra` units by the shared growth rule, copies the
    // first `keep` units of the content into it and `count` units of `text`
    // after them, then frees the old heap block and installs the new one.
    // `text` may lie in the old content: it is freed last. Length and
    // terminator are the caller's to set. Throws std::length_error(`what`),
    // std::bad_alloc; then the string is unchanged.
    void install_block(unsigned keep, unsigned extra, const CharT* text, unsigned count, const char* what) {
        const detail::string_growth_t growth =
            detail::plan_string_growth(m_capacity, keep, extra, limit, sizeof(CharT), what);
        CharT* block = static_cast<CharT*>(oru::detail::allocate_raw(m_allocator.get(), growth.block_bytes));
        Traits::copy(block, m_data, keep);
        Traits::copy(block + keep, text, count);
        free_block();
        m_data = block;
        m_capacity = growth.capacity;
    }

    // A string owns a heap block when its data is not on the inline buffer
    // (the capacity is never 0 here, so that half of the rule always holds).
    bool owns_block() const noexcept { return m_data != m_inline; }

    // Laid out for the inline case: a heap block's free costs far more than
    // the branch.
    void free_block() noexcept {
        if (__builtin_expect(owns_block(), 0)) oru::detail::deallocate_raw(m_allocator.get(), m_data);
    }

    // Back to the empty inline state, without freeing anything (the block has
    // been handed on).
    void reset_to_inline() noexcept {
        m_data = m_inline;
        m_length = 0;
        m_capacity = inline_capacity;
        Traits::assign(m_inline, inline_capacity + 1, CharT());
    }

    // Replaces the content with `count` units of `text` (which may lie in
    // this string when it fits in place). Strong guarantee.
    void replace_content(const CharT* text, unsigned count) {
        if (count > m_capacity)
            install_block(0, count, text, count, reserve_extra_text);
        else
            Traits::move(m_data, text, count);
        m_length = count;
        m_data[count] = CharT();
    }

    // A text length as a unit count; one of 4 G units or more cannot be held.
    static unsigned checked_count(std::size_t count) {
        if (count > std::numeric_limits<unsigned>::max()) throw std::length_error(reserve_extra_text);
        return static_cast<unsigned>(count);
    }

    CharT* m_data;
    unsigned m_length;
    unsigned m_capacity;
    A m_allocator;
    CharT m_inline[16 / sizeof(CharT)];
};

using string16_t = basic_string_t<char16_t>;
using string_t = basic_string_t<char>;

}  // namespace oru::types
