// The growth rule of the framework string, shared by every character type and
// by every growing operation (reserve, append, narrow assignment).
//
// A string that must hold `length + extra` units gets the larger of twice its
// capacity and that size, never more than the longest content its type allows
// (limit - 1 units), in a block of (capacity + 1) units: room for the
// terminator.
#pragma once

#include <cstddef>

namespace oru::types::detail {

struct string_growth_t {
    unsigned capacity;        // units before the terminator
    std::size_t block_bytes;  // (capacity + 1) * unit size
};

// Returns the capacity and block size for a string of `capacity` whose content
// of `length` units must grow by `extra` units. `limit` is the string type's
// size limit L (the longest content is L - 1 units), `unit_size` the size of
// one code unit.
// Throws std::length_error with `length_error_text` as what() when
// extra >= limit - length, and std::bad_alloc when the block size cannot be
// represented in std::size_t.
string_growth_t plan_string_growth(unsigned capacity, unsigned length, unsigned extra, unsigned limit,
                                   std::size_t unit_size, const char* length_error_text);

}  // namespace oru::types::detail
