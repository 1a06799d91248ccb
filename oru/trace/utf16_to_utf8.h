// The trace stream's UTF-16 to UTF-8 encoder.
//
// Text is read one code point at a time: a high surrogate immediately followed
// (within the text) by a low surrogate is one supplementary code point; every
// other unit, an unpaired surrogate or a 0 included, is taken as its own value
// and written in the byte form of that value. Nothing is replaced or dropped,
// so a lone 0xD800 becomes ED A0 80.
//
// The measuring pass and the writing pass choose every byte form from the
// limits of kUtf8ByteForms (utf8_byte_forms.h): a unit that is no surrogate
// is compared with the limits directly, and only a surrogate has its code
// point read with NextUtf16CodePoint, so the size measured is exactly the
// size written. Both passes come in several speeds from one body, chosen by
// a policy of blocks (utf16_blocks.h): the plain one (NoBlocks) reads every
// unit on its own; the fast ones take whole blocks of units that need no
// code-point reading at once, and read units only where a block does not
// qualify. All give the same bytes and sizes; the plain one is the reference
// the others are tested against. The fast writers store each byte form at
// once, and test no room when the caller knows the text fits (three bytes a
// unit, or the measured size).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "oru/trace/utf16_blocks.h"
#include "oru/trace/utf8_byte_forms.h"

namespace oru::detail {

// Whether `unit` is a surrogate, high or low (0xD800..0xDFFF).
constexpr bool IsUtf16Surrogate(char32_t unit) { return (unit & 0xF800) == 0xD800; }

// A code point read from UTF-16 text and the number of units it took (1 or 2).
struct Utf16CodePoint {
    char32_t value;
    unsigned units;
};

// Reads the code point at `at`; `end` bounds the text, so a high surrogate in
// the last unit stays alone. Precondition: at < end.
inline Utf16CodePoint NextUtf16CodePoint(const char16_t* at, const char16_t* end) {
    const char32_t unit = at[0];
    // Surrogates are rare: the test for them comes first and is cheap, so
    // the ordinary unit costs one predictable branch.
    using namespace utf16_blocks;
    if (__builtin_expect((unit & kPairMask) != kHighSurrogate, 1) || end - at < 2 ||
        (at[1] & kPairMask) != kLowSurrogate)
        return {unit, 1};
    return {0x10000 + ((unit - kHighSurrogate) << 10) + (char32_t(at[1]) - kLowSurrogate), 2};
}

// Writes the `bytes`-byte form of `value` at `out` (bytes = Utf8SizeOf(value));
// returns the position after it.
inline char* PutUtf8CodePoint(char32_t value, unsigned bytes, char* out) {
    unsigned shift = 6 * (bytes - 1);
    *out++ = static_cast<char>(kUtf8ByteForms[bytes - 1].lead | (value >> shift));
    while (shift != 0) {
        shift -= 6;
        *out++ = static_cast<char>(0x80 | ((value >> shift) & 0x3F));
    }
    return out;
}

// PutUtf8CodePoint for a size known at compile time: on a little-endian
// machine the bytes are put together in a word, first byte lowest, and
// stored at once (a 16-bit store for two bytes, a 16- and an 8-bit store for
// three, one 32-bit store for four).
template <unsigned kBytes>
inline char* PutUtf8Form(char32_t value, char* out) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint32_t word = kUtf8ByteForms[kBytes - 1].lead | (value >> (6 * (kBytes - 1)));
    for (unsigned i = 1; i != kBytes; ++i) word |= (0x80u | ((value >> (6 * (kBytes - 1 - i))) & 0x3F)) << (8 * i);
    if constexpr (kBytes == 3) {
        // A 16-bit and an 8-bit store from the register (a 3-byte copy of
        // the word would go through the stack).
        const auto low = static_cast<std::uint16_t>(word);
        std::memcpy(out, &low, sizeof low);
        out[2] = static_cast<char>(word >> 16);
    } else {
        std::memcpy(out, &word, kBytes);
    }
    return out + kBytes;
#else
    return PutUtf8CodePoint(value, kBytes, out);
#endif
}

// The form of `value` in `kBytes` bytes as the fast passes write it
// (PutUtf8Form) or as the plain ones do (PutUtf8CodePoint, byte by byte).
template <class Blocks, unsigned kBytes>
inline char* PutUtf8FormOf(char32_t value, char* out) {
    if constexpr (utf16_blocks::kTakesBlocks<Blocks>) return PutUtf8Form<kBytes>(value, out);
    return PutUtf8CodePoint(value, kBytes, out);
}

// Where the passes read code points from `at` up to before they try blocks
// again: the text's end for the plain passes; for the fast ones, the end of
// the block at `at` that did not qualify (a code point may run one unit past
// it).
template <class Blocks>
const char16_t* CodePointRunEnd(const char16_t* at, const char16_t* end) {
    if constexpr (utf16_blocks::kTakesBlocks<Blocks>)
        return static_cast<std::size_t>(end - at) > Blocks::kUnits ? at + Blocks::kUnits : end;
    return end;
}

// The number of UTF-8 bytes `length` units of `text` encode to, plain
// (Blocks = utf16_blocks::NoBlocks) or fast. The result may exceed 32 bits
// (three bytes per unit); the caller checks.
template <class Blocks>
std::uint64_t MeasureUtf8Of(const char16_t* text, unsigned length) {
    const char16_t* const end = text + length;
    std::uint64_t bytes = 0;
    const char16_t* at = text;
    for (;;) {
        if constexpr (utf16_blocks::kTakesBlocks<Blocks>) {
            constexpr std::size_t kUnits = Blocks::kUnits;
            unsigned block_bytes = 0;
            while (static_cast<std::size_t>(end - at) > kUnits &&
                   Blocks::BytesOfBlock(at, at[kUnits], 0, block_bytes)) {
                bytes += block_bytes;
                at += kUnits;
            }
            // The last units: the block that ends with the text, without the
            // units already counted (a few are cheaper read one by one).
            if (static_cast<std::size_t>(end - at) >= Blocks::kTailUnits &&
                static_cast<std::size_t>(end - at) <= kUnits && length >= kUnits &&
                Blocks::BytesOfBlock(end - kUnits, 0, static_cast<unsigned>(kUnits - (end - at)), block_bytes)) {
                bytes += block_bytes;
                at = end;
            }
        }
        if (at == end) break;
        for (const char16_t* const stop = CodePointRunEnd<Blocks>(at, end); at < stop;) {
            const char32_t unit = *at;
            if (unit < kUtf8ByteForms[1].limit || !IsUtf16Surrogate(unit)) {
                bytes += Utf8SizeOf(unit);
                ++at;
                continue;
            }
            const Utf16CodePoint cp = NextUtf16CodePoint(at, end);
            bytes += Utf8SizeOf(cp.value);
            at += cp.units;
        }
    }
    return bytes;
}

// Encodes `length` units of `text` into `out`, which has room for `room`
// bytes, plain (Blocks = utf16_blocks::NoBlocks) or fast. Stops before a code
// point that no longer fits, so with room = MeasureUtf8(text, length) the
// whole text is written. Returns the number of bytes written. kRoomKnown
// true: the caller knows that the whole text fits (room at least its
// measured size), and no code point tests the room.
template <class Blocks, bool kRoomKnown = false>
unsigned EncodeUtf8Of(const char16_t* text, unsigned length, char* out, unsigned room) {
    const char16_t* const end = text + length;
    char* const start = out;
    char* const limit = out + room;
    const char16_t* at = text;
    // Whether `bytes` more bytes fit.
    const auto fits = [&](std::size_t bytes) { return kRoomKnown || static_cast<std::size_t>(limit - out) >= bytes; };
    for (;;) {
        if constexpr (utf16_blocks::kTakesBlocks<Blocks>) {
            constexpr std::size_t kUnits = Blocks::kUnits;
            // With the room known, the units left (at least a block) fit as
            // bytes.
            while (static_cast<std::size_t>(end - at) >= kUnits && fits(kUnits) && Blocks::PutOneByteBlock(at, out)) {
                at += kUnits;
                out += kUnits;
            }
            // The last units: the block that ends with the text, when all of
            // it is one byte a unit. Its units before `at` were then written
            // as one byte each just before `out`, and are written again (a
            // few units are cheaper written one by one).
            const std::size_t left = static_cast<std::size_t>(end - at);
            if (left >= Blocks::kTailUnits && left < kUnits && length >= kUnits && fits(left) &&
                Blocks::PutOneByteBlock(end - kUnits, out - (kUnits - left))) {
                out += left;
                at = end;
            }
        }
        if (at == end) break;
        for (const char16_t* const stop = CodePointRunEnd<Blocks>(at, end); at < stop;) {
            // The forms of a unit alone, each with its size known; a
            // surrogate reads its code point.
            const char32_t unit = *at;
            if (unit < kUtf8ByteForms[0].limit) {
                if (!fits(kUtf8ByteForms[0].bytes)) return static_cast<unsigned>(out - start);
                *out++ = static_cast<char>(unit);
                ++at;
            } else if (unit < kUtf8ByteForms[1].limit) {
                if (!fits(kUtf8ByteForms[1].bytes)) return static_cast<unsigned>(out - start);
                out = PutUtf8FormOf<Blocks, kUtf8ByteForms[1].bytes>(unit, out);
                ++at;
            } else if (!IsUtf16Surrogate(unit)) {
                if (!fits(kUtf8ByteForms[2].bytes)) return static_cast<unsigned>(out - start);
                out = PutUtf8FormOf<Blocks, kUtf8ByteForms[2].bytes>(unit, out);
                ++at;
            } else {
                // A pair takes the last form, a lone surrogate the form of a
                // unit alone: each with its size a constant.
                const Utf16CodePoint cp = NextUtf16CodePoint(at, end);
                const unsigned bytes = cp.units == 2 ? kUtf8ByteForms[3].bytes : kUtf8ByteForms[2].bytes;
                if (!fits(bytes)) return static_cast<unsigned>(out - start);
                out = cp.units == 2 ? PutUtf8FormOf<Blocks, kUtf8ByteForms[3].bytes>(cp.value, out)
                                    : PutUtf8FormOf<Blocks, kUtf8ByteForms[2].bytes>(cp.value, out);
                at += cp.units;
            }
        }
    }
    return static_cast<unsigned>(out - start);
}

// Writes `length` units of `text` as `length` bytes at `out` and returns true
// when the text is short enough for Blocks::PutShortOneByte and all its units
// are below the one-byte limit; otherwise writes nothing and returns false.
// For a writer that puts a tag at once (trace_pieces.h); the passes above
// take any text.
template <class Blocks>
inline bool PutShortOneByteUtf8(const char16_t* text, unsigned length, char* out) {
    return length - Blocks::kShortMin <= Blocks::kShortMax - Blocks::kShortMin &&
           Blocks::PutShortOneByte(text, length, out);
}

// What the framework converts with: the fast passes of the target's blocks.
inline std::uint64_t MeasureUtf8(const char16_t* text, unsigned length) {
    return MeasureUtf8Of<utf16_blocks::NativeBlocks>(text, length);
}
// Room for three bytes a unit holds any text, so that no code point needs to
// test it.
inline unsigned EncodeUtf8(const char16_t* text, unsigned length, char* out, unsigned room) {
    if (std::uint64_t(length) * kMaxUtf8BytesPerUnit <= room)
        return EncodeUtf8Of<utf16_blocks::NativeBlocks, true>(text, length, out, room);
    return EncodeUtf8Of<utf16_blocks::NativeBlocks>(text, length, out, room);
}
// Encodes the whole text into `out`, which has room for its measured size
// (MeasureUtf8), and returns that size.
inline unsigned EncodeMeasuredUtf8(const char16_t* text, unsigned length, char* out, unsigned measured) {
    return EncodeUtf8Of<utf16_blocks::NativeBlocks, true>(text, length, out, measured);
}

// The longest text EncodeUtf8Reserving converts in one pass, into a scratch
// on the stack of three bytes a unit.
inline constexpr unsigned kUtf8ScratchUnits = 128;
using Utf8Scratch = char[kUtf8ScratchUnits * kMaxUtf8BytesPerUnit];

// Encodes the whole text for a writer that must know its size before it has
// room for it: `reserve(bytes)` returns where the `bytes` bytes go, or null
// to drop them, and is called once, with the exact size. A text of up to
// kUtf8ScratchUnits units is encoded once into `scratch`, which gives the
// size, and copied into the room; a longer one is measured first and encoded
// into the room. A text longer than 32 bits of bytes is dropped without a
// call. Nothing is written past the end of `scratch`.
template <class Reserve>
void EncodeUtf8ReservingIn(Utf8Scratch& scratch, const char16_t* text, unsigned length, Reserve reserve) {
    if (length <= kUtf8ScratchUnits) {
        const unsigned bytes = EncodeUtf8Of<utf16_blocks::NativeBlocks, true>(text, length, scratch, sizeof scratch);
        if (void* at = reserve(bytes)) std::memcpy(at, scratch, bytes);
        return;
    }
    const std::uint64_t bytes = MeasureUtf8(text, length);
    if (bytes > UINT32_MAX) return;
    if (void* at = reserve(static_cast<unsigned>(bytes)))
        EncodeMeasuredUtf8(text, length, static_cast<char*>(at), static_cast<unsigned>(bytes));
}

// EncodeUtf8ReservingIn with a scratch on the stack.
template <class Reserve>
void EncodeUtf8Reserving(const char16_t* text, unsigned length, Reserve reserve) {
    Utf8Scratch scratch;
    EncodeUtf8ReservingIn(scratch, text, length, reserve);
}

}  // namespace oru::detail
