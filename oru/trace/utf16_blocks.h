// Blocks of UTF-16 units taken at once by the fast UTF-16 to UTF-8 passes
// (utf16_to_utf8.h): a block of units below the one-byte limit is copied as
// bytes, and a block without surrogates is measured from its units' limits
// alone, with no code point read. A short text of one-byte units (a tag, an
// operation's name) is also taken whole, in loads that cover it, the last
// one ending with the text.
//
// The passes take the blocks as a policy: NoBlocks for the plain passes,
// or one of two kinds, each a struct of static members with the same names:
// - Sse2Blocks, on targets with SSE2 (x86-64 always has it): a block is 16
//   units in two vector registers, measured for every form;
// - WordBlocks, on any target: a block is 4 units in one 64-bit word, tested
//   for the one-byte limit only.
// NativeBlocks is the one the target takes: Sse2Blocks where it exists,
// WordBlocks elsewhere, the i386 target included (it cannot assume SSE2).
// Both exist side by side where SSE2 does, so that a test on x86-64 runs the
// word path too. All loads are unaligned loads of units the caller has
// bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "oru/trace/utf8_byte_forms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace oru::detail::utf16_blocks {

// The bits a unit has set at or above the limit of the first and of the
// second byte form, and the surrogate tests of NextUtf16CodePoint.
inline constexpr std::uint16_t kAboveOneByte = static_cast<std::uint16_t>(~(kUtf8ByteForms[0].limit - 1));
inline constexpr std::uint16_t kAboveTwoBytes = static_cast<std::uint16_t>(~(kUtf8ByteForms[1].limit - 1));
inline constexpr std::uint16_t kPairMask = 0xFC00;
inline constexpr std::uint16_t kHighSurrogate = 0xD800;
inline constexpr std::uint16_t kLowSurrogate = 0xDC00;

// A unit without surrogates takes one byte per form whose limit it reaches.
static_assert(kUtf8ByteForms[0].bytes == 1 && kUtf8ByteForms[1].bytes == 2 && kUtf8ByteForms[2].bytes == 3 &&
                  kUtf8ByteForms[2].limit == 0x10000,
              "a unit that is no surrogate takes 1 + (above one byte) + (above two bytes) bytes");

// No blocks: the plain passes, which read every code point on its own.
struct NoBlocks {};

template <class Blocks>
inline constexpr bool kTakesBlocks = !std::is_same_v<Blocks, NoBlocks>;

// The word blocks, on any target.
struct WordBlocks {
    static constexpr unsigned kUnits = 4;
    // The fewest units left at the end of a text that the passes take as the
    // block ending there rather than one by one.
    static constexpr unsigned kTailUnits = 2;
    // The lengths PutShortOneByte takes: the words that cover the text, the
    // last one ending with it (a tag of 14 or 16 units is one).
    static constexpr unsigned kShortMin = kUnits;
    static constexpr unsigned kShortMax = 4 * kUnits;

    // kAboveOneByte in each of the four units of a word, in any byte order.
    static constexpr std::uint64_t kAboveOneByteWord = kAboveOneByte * 0x0001000100010001ull;

    // The four units at `at` as one word.
    static std::uint64_t LoadWord(const char16_t* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    static bool OneByteWord(std::uint64_t word) { return (word & kAboveOneByteWord) == 0; }

    // Sets `bytes` to kUnits - skip and returns true when the kUnits units
    // at `at` are below the one-byte limit; otherwise returns false (the
    // caller reads code points). `next` is not needed here.
    static bool BytesOfBlock(const char16_t* at, char16_t /*next*/, unsigned skip, unsigned& bytes) {
        if (!OneByteWord(LoadWord(at))) return false;
        bytes = kUnits - skip;
        return true;
    }

    // Writes the kUnits units at `at` as kUnits bytes at `out` and returns
    // true when all of them are below the one-byte limit; otherwise writes
    // nothing and returns false.
    static bool PutOneByteBlock(const char16_t* at, char* out) {
        if (!OneByteWord(LoadWord(at))) return false;
        for (unsigned i = 0; i != kUnits; ++i) out[i] = static_cast<char>(at[i]);
        return true;
    }

    // Writes the `length` units at `text` (kShortMin <= length <= kShortMax)
    // as `length` bytes at `out` and returns true when all of them are below
    // the one-byte limit; otherwise writes nothing and returns false.
    static bool PutShortOneByte(const char16_t* text, unsigned length, char* out) {
        std::uint64_t units = LoadWord(text + length - kUnits);
        for (unsigned i = 0; i + kUnits < length; i += kUnits) units |= LoadWord(text + i);
        if (!OneByteWord(units)) return false;
        for (unsigned i = 0; i != length; ++i) out[i] = static_cast<char>(text[i]);
        return true;
    }
};

#if defined(__SSE2__)

// The vector blocks, where SSE2 exists.
struct Sse2Blocks {
    static constexpr unsigned kUnits = 16;
    static constexpr unsigned kTailUnits = 8;
    // The lengths PutShortOneByte takes: two registers of eight units that
    // overlap.
    static constexpr unsigned kShortMin = kUnits / 2;
    static constexpr unsigned kShortMax = kUnits;

    static __m128i Load(const char16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

    static __m128i Splat(std::uint16_t value) { return _mm_set1_epi16(static_cast<short>(value)); }

    // Lanes whose unit has none of `bits` set: all ones; others zero.
    static __m128i Without(__m128i units, std::uint16_t bits) {
        return _mm_cmpeq_epi16(_mm_and_si128(units, Splat(bits)), _mm_setzero_si128());
    }

    // Lanes whose unit has exactly `bits` under `mask`: all ones; others zero.
    static __m128i Matching(__m128i units, std::uint16_t mask, std::uint16_t bits) {
        return _mm_cmpeq_epi16(_mm_and_si128(units, Splat(mask)), Splat(bits));
    }

    // The lanes of two masks of eight units each (all ones or zero), as one
    // mask of sixteen byte lanes, units in order.
    static __m128i Packed(__m128i low, __m128i high) { return _mm_packs_epi16(low, high); }

    // The sum of the byte lanes of `lanes`.
    static unsigned SumBytes(__m128i lanes) {
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        return static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }

    // Sets `bytes` to the UTF-8 size of units `skip` to kUnits - 1 of the block
    // at `at`, read as the code points of NextUtf16CodePoint, and returns true.
    // `next` is the unit after the block (0 when the text ends there). A pair
    // whose high surrogate is the block's last unit is counted here in full (4
    // bytes over the two blocks: 3 + 3 - 2), its low surrogate in the next block
    // as a unit of its own; so is a pair whose high surrogate is unit skip - 1.
    // Every unit takes one byte per form limit it reaches (1 to 3); a high
    // surrogate followed by a low one makes a pair, which takes 4 bytes instead
    // of 3 + 3. The tests are made on the units' sixteen-bit lanes and counted
    // on one byte lane per unit.
    static bool BytesOfBlock(const char16_t* at, char16_t next, unsigned skip, unsigned& bytes) {
        const __m128i low = Load(at);
        const __m128i high = Load(at + 8);
        const __m128i one_byte = Packed(Without(low, kAboveOneByte), Without(high, kAboveOneByte));
        // The common block: one byte per unit.
        if (_mm_movemask_epi8(one_byte) == 0xFFFF) {
            bytes = kUnits - skip;
            return true;
        }
        const __m128i two_bytes = Packed(Without(low, kAboveTwoBytes), Without(high, kAboveTwoBytes));
        const __m128i highs =
            Packed(Matching(low, kPairMask, kHighSurrogate), Matching(high, kPairMask, kHighSurrogate));
        const __m128i lows = Packed(Matching(low, kPairMask, kLowSurrogate), Matching(high, kPairMask, kLowSurrogate));
        // Whether the unit after each unit is a low surrogate.
        const int next_is_low = (next & kPairMask) == kLowSurrogate ? 0xFF : 0;
        const __m128i next_lows =
            _mm_or_si128(_mm_srli_si128(lows, 1), _mm_slli_si128(_mm_cvtsi32_si128(next_is_low), 15));
        // Per unit, 0 to -4: minus the forms below the unit's size, and minus 2
        // for a high surrogate whose next unit is a low one; units from `skip` on.
        const __m128i pairs = _mm_and_si128(highs, next_lows);
        const __m128i below = _mm_add_epi8(_mm_add_epi8(one_byte, two_bytes), _mm_add_epi8(pairs, pairs));
        const __m128i keep = _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                            _mm_set1_epi8(static_cast<char>(static_cast<int>(skip) - 1)));
        bytes = 3 * (kUnits - skip) - SumBytes(_mm_sub_epi8(_mm_setzero_si128(), _mm_and_si128(below, keep)));
        return true;
    }

    // Writes the kUnits units at `at` as kUnits bytes at `out` and returns true
    // when all of them are below the one-byte limit; otherwise writes nothing and
    // returns false.
    static bool PutOneByteBlock(const char16_t* at, char* out) {
        const __m128i low = Load(at);
        const __m128i high = Load(at + 8);
        if (_mm_movemask_epi8(Without(_mm_or_si128(low, high), kAboveOneByte)) != 0xFFFF) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(low, high));
        return true;
    }

    // Writes the `length` units at `text` (kShortMin <= length <= kShortMax)
    // as `length` bytes at `out` and returns true when all of them are below
    // the one-byte limit; otherwise writes nothing and returns false.
    static bool PutShortOneByte(const char16_t* text, unsigned length, char* out) {
        const __m128i head = Load(text);
        const __m128i tail = Load(text + length - kUnits / 2);
        if (_mm_movemask_epi8(Without(_mm_or_si128(head, tail), kAboveOneByte)) != 0xFFFF) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(head, head));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + length - kUnits / 2), _mm_packus_epi16(tail, tail));
        return true;
    }
};

using NativeBlocks = Sse2Blocks;

#else

using NativeBlocks = WordBlocks;

#endif

}  // namespace oru::detail::utf16_blocks
