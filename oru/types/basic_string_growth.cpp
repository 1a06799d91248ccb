// The framework string's growth rule: the next capacity and its limits.
#include "oru/types/basic_string_growth.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

namespace oru::types::detail {

string_growth_t plan_string_growth(unsigned capacity, unsigned length, unsigned extra, unsigned limit,
                                   std::size_t unit_size, const char* length_error_text) {
    // Testing length first keeps limit - length from wrapping.
    if (length >= limit || extra >= limit - length) throw std::length_error(length_error_text);

    // 64-bit arithmetic: twice a char capacity does not fit in 32 bits.
    const std::uint64_t needed = std::uint64_t(length) + extra;
    std::uint64_t grown = std::uint64_t(capacity) * 2;
    if (grown > limit - 1u) grown = limit - 1u;
    // needed is at most limit - 1 here, so this cannot undo the clamp. Capacity 7, length 7, extra
    // 12 and limit 100 give 14, then 19.
    if (grown < needed) grown = needed;

    const std::uint64_t max_units = std::numeric_limits<std::size_t>::max() / unit_size;
    if (grown + 1 > max_units) throw std::bad_alloc();

    return string_growth_t{static_cast<unsigned>(grown), static_cast<std::size_t>((grown + 1) * unit_size)};
}

}  // namespace oru::types::detail
