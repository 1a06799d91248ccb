// The padding of one formatted value, shared by every formatting function:
// the number of fill units is computed once from the width and the size of
// the value, and a run of fill units is appended with one reservation.
#pragma once

#include <cstdint>

#include "oru/stream/format_options.h"

namespace oru {
namespace stream {
namespace detail {

// Fill units needed to bring a value of `content_units` up to the width of
// `options` (0 when it is already as wide).
inline unsigned fill_count(const format_options_t& options, std::uint64_t content_units) noexcept {
    return content_units < options.width ? static_cast<unsigned>(options.width - content_units) : 0u;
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
}  // namespace stream
}  // namespace oru
