// Operations on runs of code units for the framework string: the length of a
// zero-terminated text, and copies that tolerate overlapping ranges (a string
// may append or assign a part of its own content).
#pragma once

#include <cstddef>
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
        if (count != 0) std::memmove(target, source, count * sizeof(CharT));
        return target;
    }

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
