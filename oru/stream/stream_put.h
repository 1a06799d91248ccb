// Appending formatted values to a UTF-16 framework string under a field
// width, fill unit and adjustment (format_options_t).
//
// Both functions only append: the existing content of the target is never
// touched. Each piece (fill run, prefix, digits, text) is appended with one
// reservation; the fill is placed by the shared padding routine
// (stream_fill.h). Only memory can fail: std::length_error or std::bad_alloc from
// the string leave the function, and the units appended before stay.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "oru/stream/format_options.h"
#include "oru/stream/formatting_tokens.h"
#include "oru/stream/stream_fill.h"
#include "oru/stream/stream_traits.h"

namespace oru::stream {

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

    const unsigned fill = fill_count(options.width, std::uint64_t(digit_count) + prefix_length);
    unsigned appended = prefix_length + digit_count;
    put_padded(
        detail::fill_place_of(options), fill,
        [&](unsigned count) { appended += detail::append_fill(target, options, count); },
        [&] { target.append_by_traits(prefix, prefix_length); },
        [&] { target.append_by_traits(digits + first, digit_count); });
    return appended;
}

namespace detail {

// The unit that the narrow byte `byte` decodes to on its own with mbrtowc in
// the current locale from a fresh state (a zero byte is a zero unit), or -1
// when it is not a whole character below 0x10000 there.
inline long decode_narrow_byte(const char& byte) {
    if (byte == 0) return 0;
    std::mbstate_t state{};
    wchar_t value = 0;
    const std::size_t used = std::mbrtowc(&value, &byte, 1, &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0 ||
        static_cast<std::uint32_t>(value) > 0xFFFFu)
        return -1;
    return static_cast<long>(value);
}

// Appends the units that the first `size` bytes of `text` decode to, up to
// the first byte that does not decode, with one reservation for all of them.
// Returns the number of units appended.
template <class String>
unsigned append_decoded(String& target, const char* text, std::size_t size) {
    std::size_t units = 0;
    while (units != size && decode_narrow_byte(text[units]) >= 0) ++units;
    if (units == 0) return 0;
    // The size was measured in bytes of a text the caller holds; a length the
    // string cannot take throws from the reservation.
    target.reserve_extra(units > UINT32_MAX ? UINT32_MAX : static_cast<unsigned>(units));
    for (std::size_t i = 0; i != units; ++i)
        target.push_back(static_cast<typename String::value_type>(decode_narrow_byte(text[i])));
    return static_cast<unsigned>(units);
}

}  // namespace detail

// Appends the narrow text `text`: all of it up to its zero byte when the
// precision is negative, at most `precision` bytes otherwise (none for 0; then
// `text` may be null). Each byte is decoded on its own with mbrtowc in the
// current locale from a fresh state; a byte that is not a whole character
// below 0x10000 there ends the text (the rest is not appended, the trailing
// fill still is). The fill goes before the text unless adjust < 0.
// Returns the number of units appended: fill plus the converted units.
template <class String>
unsigned stream_put_cstr(String& target, const format_options_t& options, const char* text) {
    std::size_t size = 0;
    if (options.precision < 0) {
        size = std::strlen(text);
    } else if (options.precision > 0) {
        const void* zero = std::memchr(text, 0, static_cast<std::size_t>(options.precision));
        size = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                    : static_cast<std::size_t>(options.precision);
    }

    const unsigned fill = fill_count(options.width, size);
    if (size == 0 && fill == 0) return 0;

    unsigned appended = 0;
    put_padded(
        options.adjust >= 0 ? fill_place::before : fill_place::after, fill,
        [&](unsigned count) { appended += detail::append_fill(target, options, count); }, [] {},
        [&] { appended += detail::append_decoded(target, text, size); });
    return appended;
}

}  // namespace oru::stream
