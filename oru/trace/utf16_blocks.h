// Blocks of UTF-16 units taken at once by the fast UTF-16 to UTF-8 passes
// (utf16_to_utf8.h): a block of units below the one-byte limit is copied as
// bytes, and a block without surrogates is measured from its units' limits
// alone, with no code point read.
//
// On x86-64, which always has SSE2, a block is 16 units in two vector
// registers. Elsewhere, the i386 target included (it cannot assume SSE2), a
// block is 4 units in one 64-bit word, tested for the one-byte limit only.
// Both are unaligned loads of units the caller has bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "oru/trace/utf8_byte_forms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace oru::detail::utf16_blocks {

// The bits a unit has set at or above the limit of the first and of the
// second byte form, and the surrogate test of UTF-16: (unit & 0xF800) == 0xD800.
inline constexpr std::uint16_t kAboveOneByte = static_cast<std::uint16_t>(~(kUtf8ByteForms[0].limit - 1));
inline constexpr std::uint16_t kAboveTwoBytes = static_cast<std::uint16_t>(~(kUtf8ByteForms[1].limit - 1));
inline constexpr std::uint16_t kSurrogateMask = 0xF800;
inline constexpr std::uint16_t kSurrogateBits = 0xD800;

// A unit without surrogates takes one byte per form whose limit it reaches.
static_assert(kUtf8ByteForms[0].bytes == 1 && kUtf8ByteForms[1].bytes == 2 && kUtf8ByteForms[2].bytes == 3 &&
                  kUtf8ByteForms[2].limit == 0x10000,
              "a unit that is no surrogate takes 1 + (above one byte) + (above two bytes) bytes");

#if defined(__SSE2__)

inline constexpr unsigned kUnits = 16;

inline __m128i Load(const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

inline __m128i Splat(std::uint16_t value) { return _mm_set1_epi16(static_cast<short>(value)); }

// Lanes whose unit has none of `bits` set: all ones; others zero.
inline __m128i Without(__m128i units, std::uint16_t bits) {
    return _mm_cmpeq_epi16(_mm_and_si128(units, Splat(bits)), _mm_setzero_si128());
}

// The number of lanes set in the two comparison results.
inline unsigned CountLanes(__m128i a, __m128i b) {
    return static_cast<unsigned>(__builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(a))) +
                                 __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(b)))) /
           2;
}

// Sets `bytes` to the UTF-8 size of the kUnits units at `at` and returns
// true, or returns false when one of them is a surrogate.
inline bool BytesOfBlock(const char16_t* at, unsigned& bytes) {
    const __m128i low = Load(at);
    const __m128i high = Load(at + 8);
    const __m128i surrogate = Splat(kSurrogateBits);
    const __m128i in_surrogates =
        _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(low, Splat(kSurrogateMask)), surrogate),
                     _mm_cmpeq_epi16(_mm_and_si128(high, Splat(kSurrogateMask)), surrogate));
    if (_mm_movemask_epi8(in_surrogates) != 0) return false;
    const unsigned one_byte = CountLanes(Without(low, kAboveOneByte), Without(high, kAboveOneByte));
    const unsigned up_to_two = CountLanes(Without(low, kAboveTwoBytes), Without(high, kAboveTwoBytes));
    bytes = 3 * kUnits - one_byte - up_to_two;
    return true;
}

// Writes the kUnits units at `at` as kUnits bytes at `out` and returns true
// when all of them are below the one-byte limit; otherwise writes nothing and
// returns false.
inline bool PutOneByteBlock(const char16_t* at, char* out) {
    const __m128i low = Load(at);
    const __m128i high = Load(at + 8);
    if (_mm_movemask_epi8(Without(_mm_or_si128(low, high), kAboveOneByte)) != 0xFFFF) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
    return true;
}

#else

inline constexpr unsigned kUnits = 4;

// kAboveOneByte in each of the four units of a word, in any byte order.
inline constexpr std::uint64_t kAboveOneByteWord = kAboveOneByte * 0x0001000100010001ull;

inline bool OneByteWord(const char16_t* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return (word & kAboveOneByteWord) == 0;
}

// Sets `bytes` to kUnits and returns true when the kUnits units at `at` are
// below the one-byte limit; otherwise returns false (the caller reads code
// points).
inline bool BytesOfBlock(const char16_t* at, unsigned& bytes) {
    if (!OneByteWord(at)) return false;
    bytes = kUnits;
    return true;
}

// Writes the kUnits units at `at` as kUnits bytes at `out` and returns true
// when all of them are below the one-byte limit; otherwise writes nothing and
// returns false.
inline bool PutOneByteBlock(const char16_t* at, char* out) {
    if (!OneByteWord(at)) return false;
    for (unsigned i = 0; i != kUnits; ++i) out[i] = static_cast<char>(at[i]);
    return true;
}

#endif

}  // namespace oru::detail::utf16_blocks
