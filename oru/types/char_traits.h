// Operations on runs of code units for the framework string: the length of a
// zero-terminated text, and copies that tolerate overlapping ranges (a string
// may append or assign a part of its own content).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace oru {

template <class CharT>
struct char_traits {
    using char_type = CharT;

    // Returns the number of units before the first zero unit of `text`.
    // `text` must not be null.
    static std::size_t length(const CharT* text) noexcept {
        const CharT* end = text;
        while (*end != CharT()) ++end;
        return static_cast<std::size_t>(end - text);
    }

    // Writes `count` units of `source` to `target`; the ranges may overlap.
    // Returns `target`.
    static CharT* copy(CharT* target, const CharT* source, std::size_t count) noexcept {
        return move(target, source, count);
    }

    // Writes `count` units of `source` to `target`; the ranges may overlap.
    // Returns `target`.
    static CharT* move(CharT* target, const CharT* source, std::size_t count) noexcept {
        move_bytes(target, source, count * sizeof(CharT));
        return target;
    }

private:
    // memmove of `size` bytes. Up to 16 bytes (an inline content) without a
    // library call: both halves are loaded before anything is stored, so
    // overlapping ranges are safe.
    static void move_bytes(void* target, const void* source, std::size_t size) noexcept {
        unsigned char* t = static_cast<unsigned char*>(target);
        const unsigned char* s = static_cast<const unsigned char*>(source);
        if (size > 16) {
            move_large(t, s, size);
        } else if (size >= 8) {
            move_halves<std::uint64_t>(t, s, size);
        } else if (size >= 4) {
            move_halves<std::uint32_t>(t, s, size);
        } else if (size >= 2) {
            move_halves<std::uint16_t>(t, s, size);
        } else if (size == 1) {
            *t = *s;
        }
    }

    // Kept out of line: a library call either way, and the compiler then does
    // not take the target for an inline buffer that `size` overflows.
    __attribute__((noinline)) static void move_large(unsigned char* t, const unsigned char* s,
                                                     std::size_t size) noexcept {
        std::memmove(t, s, size);
    }

    // Moves sizeof(Word) <= size <= 2 * sizeof(Word) bytes as a first and a
    // last word, which may overlap each other. Both loads lie inside the
    // `size` bytes at `s`.
    //
    // GCC 12 at -O2 and above warns (-Warray-bounds) when a short literal is
    // the source of a count it cannot bound, as in a string made from u"ab":
    // the count comes from a loop to the terminator, so GCC keeps the paths
    // for 8 and more bytes, on which a word load would leave a 6-byte array.
    // Those paths run only when the count is that large, which the literal's
    // terminator rules out; the warning is silenced for the two loads alone.
    template <class Word>
    static void move_halves(unsigned char* t, const unsigned char* s, std::size_t size) noexcept {
        Word first, last;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
        std::memcpy(&first, s, sizeof(Word));
        std::memcpy(&last, s + size - sizeof(Word), sizeof(Word));
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        std::memcpy(t, &first, sizeof(Word));
        std::memcpy(t + size - sizeof(Word), &last, sizeof(Word));
    }

public:
    // Writes `count` copies of `unit` to `target`. Returns `target`.
    static CharT* assign(CharT* target, std::size_t count, CharT unit) noexcept {
        for (std::size_t i = 0; i != count; ++i) target[i] = unit;
        return target;
    }

    // Compares `count` units as unsigned values: negative, zero or positive
    // as `a` sorts before, equal to or after `b`.
    static int compare(const CharT* a, const CharT* b, std::size_t count) noexcept {
        for (std::size_t i = 0; i != count; ++i) {
            if (a[i] != b[i]) return static_cast<unsigned long>(a[i]) < static_cast<unsigned long>(b[i]) ? -1 : 1;
        }
        return 0;
    }
};

}  // namespace oru
