// Appending formatted values to a UTF-16 framework string under a field
// width, fill unit and adjustment (format_options_t).
//
// Both functions only append: the existing content of the target is never
// touched. Each piece (fill run, prefix, digits) is appended with one
// reservation. Only memory can fail: std::length_error or std::bad_alloc from
// the string leave the function, and the units appended before stay.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "oru/stream/format_options.h"
#include "oru/stream/formatting_tokens.h"
#include "oru/stream/stream_fill.h"
#include "oru/stream/stream_traits.h"

namespace oru {
namespace stream {

// Appends `value` in `base` (2 or more; a base above 39 is taken as 39, and
// then no automatic prefix is used). A `prefix_length` of 0 means no prefix,
// whatever `prefix` points at; with show_base set, base 16 then gets "0x" and
// base 8 "0". Digits are lowercase; digit values 36 to 38 are zero units.
// The fill goes before everything (adjust > 0), between prefix and digits
// (adjust == 0) or after everything (adjust < 0).
// Returns the number of units appended, fill included.
template <class String>
unsigned stream_put_uint(String& target, const format_options_t& options, unsigned value, unsigned base,
                         const typename stream_traits<String>::char_type* prefix, unsigned prefix_length) {
    using char_type = typename stream_traits<String>::char_type;
    using tokens = formatting_tokens<char_type>;

    if (base > 39) {
        base = 39;
    } else if (prefix_length == 0 && options.show_base) {
        if (base == 16) {
            prefix = tokens::base_lower;
            prefix_length = 2;
        } else if (base == 8) {
            prefix = tokens::base_lower;
            prefix_length = 1;
        }
    }

    // Base 2 needs the most digits: 32 for a 32-bit value.
    char_type digits[32];
    unsigned first = sizeof digits / sizeof digits[0];
    do {
        digits[--first] = tokens::digits_lower[value % base];
        value /= base;
    } while (value != 0);
    const unsigned digit_count = sizeof digits / sizeof digits[0] - first;

    const unsigned fill = detail::fill_count(options, std::uint64_t(digit_count) + prefix_length);
    unsigned appended = 0;
    if (options.adjust > 0) appended += detail::append_fill(target, options, fill);
    target.append_by_traits(prefix, prefix_length);
    appended += prefix_length;
    if (options.adjust == 0) appended += detail::append_fill(target, options, fill);
    target.append_by_traits(digits + first, digit_count);
    appended += digit_count;
    if (options.adjust < 0) appended += detail::append_fill(target, options, fill);
    return appended;
}

// Appends the narrow text `text`: all of it up to its zero byte when the
// precision is negative, at most `precision` bytes otherwise (none for 0; then
// `text` may be null). Each byte is decoded on its own with mbrtowc in the
// current locale from a fresh state; a byte that is not a whole character
// below 0x10000 there ends the text (the rest is not appended, the trailing
// fill still is). The fill goes before the text unless adjust < 0.
// Returns the number of units appended: fill plus the converted units.
template <class String>
unsigned stream_put_cstr(String& target, const format_options_t& options, const char* text) {
    using char_type = typename stream_traits<String>::char_type;

    std::size_t size = 0;
    if (options.precision < 0) {
        size = std::strlen(text);
    } else if (options.precision > 0) {
        const void* zero = std::memchr(text, 0, static_cast<std::size_t>(options.precision));
        size = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                    : static_cast<std::size_t>(options.precision);
    }

    const unsigned fill = detail::fill_count(options, size);
    if (size == 0 && fill == 0) return 0;

    unsigned appended = 0;
    if (options.adjust >= 0) appended += detail::append_fill(target, options, fill);
    for (std::size_t i = 0; i != size; ++i) {
        char_type unit = 0;
        if (text[i] != 0) {
            std::mbstate_t state{};
            wchar_t value = 0;
            const std::size_t used = std::mbrtowc(&value, text + i, 1, &state);
            if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0 ||
                static_cast<std::uint32_t>(value) > 0xFFFFu)
                break;
            unit = static_cast<char_type>(value);
        }
        target.append_by_traits(&unit, 1);
        ++appended;
    }
    if (options.adjust < 0) appended += detail::append_fill(target, options, fill);
    return appended;
}

}  // namespace stream
}  // namespace oru
