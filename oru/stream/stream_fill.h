// The padding of one formatted value, shared by every formatting function and
// by the trace stream: where the fill goes relative to the prefix and the
// body, how many fill units a value needs, and (for the framework string) a
// run of fill units appended with one reservation.
#pragma once

#include <cstdint>

#include "oru/stream/format_options.h"

namespace oru::stream {

// Where the fill of a padded value goes: before everything (right
// adjustment), between prefix and body (internal), after everything (left).
enum class fill_place { before, between, after };

// Fill units needed to bring a value of `content_units` up to `width` (0 when
// it is already as wide).
inline unsigned fill_count(unsigned width, std::uint64_t content_units) noexcept {
    return content_units < width ? static_cast<unsigned>(width - content_units) : 0u;
}

// Writes one padded value: `put_fill(fill)` at `place`, around `put_prefix()`
// and `put_body()`, which are called once each, in that order. `put_fill` is
// called once, also with 0 (it writes nothing then).
template <class PutFill, class PutPrefix, class PutBody>
void put_padded(fill_place place, unsigned fill, PutFill&& put_fill, PutPrefix&& put_prefix, PutBody&& put_body) {
    if (place == fill_place::before) put_fill(fill);
    put_prefix();
    if (place == fill_place::between) put_fill(fill);
    put_body();
    if (place == fill_place::after) put_fill(fill);
}

namespace detail {

// The place of the fill that `options.adjust` asks for: positive before
// everything, 0 between prefix and body, negative after everything.
inline fill_place fill_place_of(const format_options_t& options) noexcept {
    return options.adjust > 0 ? fill_place::before : options.adjust == 0 ? fill_place::between : fill_place::after;
}

// Appends `count` fill units of `options` to `target`, unless the fill unit
// is above 0xFFFF (filling off). Returns the number of units appended.
// Throws std::length_error or std::bad_alloc from the string; then nothing
// has been appended.
template <class String>
unsigned append_fill(String& target, const format_options_t& options, unsigned count) {
    if (count == 0 || options.fill > 0xFFFFu) return 0;
    target.reserve_extra(count);
    target.resize(target.length() + count, static_cast<typename String::value_type>(options.fill));
    return count;
}

}  // namespace detail
}  // namespace oru::stream
