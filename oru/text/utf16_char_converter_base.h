// Writing one code point as UTF-16 code units.
//
// A value up to 0xFFFF is one unit holding the value (a lone surrogate value
// included, unchanged); a value from 0x10000 to 0x10FFFF is a surrogate pair:
//   high = 0xD800 + ((value - 0x10000) >> 10)     110110xx xxxxxxxx
//   low  = 0xDC00 + ((value - 0x10000) & 0x3FF)   110111xx xxxxxxxx
// A value above 0x10FFFF has no UTF-16 form.
#pragma once

namespace oru::text::detail {

template <class CharT>
struct Utf16CharConverterBase;

template <>
struct Utf16CharConverterBase<char16_t> {
    using char_type = char16_t;

    // Units `value` takes: 1, 2, or 0 when it has no UTF-16 form.
    static unsigned Size(char32_t value) noexcept { return value <= 0xFFFFu ? 1u : value <= 0x10FFFFu ? 2u : 0u; }

    // Writes the Size(value) units of `value` (which must have a UTF-16 form)
    // at `out`. Returns the position after them.
    static char16_t* Write(char32_t value, char16_t* out) noexcept {
        if (value <= 0xFFFFu) {
            *out++ = static_cast<char16_t>(value);
        } else {
            const char32_t offset = value - 0x10000u;
            *out++ = static_cast<char16_t>(0xD800u + (offset >> 10));
            *out++ = static_cast<char16_t>(0xDC00u + (offset & 0x3FFu));
        }
        return out;
    }
};

}  // namespace oru::text::detail
