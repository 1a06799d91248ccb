// The trace stream's UTF-16 to UTF-8 encoder.
//
// Text is read one code point at a time: a high surrogate immediately followed
// (within the text) by a low surrogate is one supplementary code point; every
// other unit, an unpaired surrogate or a 0 included, is taken as its own value
// and written in the byte form of that value. Nothing is replaced or dropped,
// so a lone 0xD800 becomes ED A0 80.
//
// The measuring pass and the writing pass both read code points with
// NextUtf16CodePoint and choose the byte form from kUtf8ByteForms, so the size
// measured is exactly the size written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oru::detail {

// One UTF-8 byte form: code points below `limit` (and at or above the limit of
// the form before) take `bytes` bytes; the first carries `lead` in its top
// bits, every other byte is 10xxxxxx with six bits of the value.
struct Utf8ByteForm {
    char32_t limit;
    unsigned bytes;
    unsigned char lead;
};

inline constexpr Utf8ByteForm kUtf8ByteForms[] = {
    {0x80, 1, 0x00},      // 0xxxxxxx
    {0x800, 2, 0xC0},     // 110xxxxx 10xxxxxx
    {0x10000, 3, 0xE0},   // 1110xxxx 10xxxxxx 10xxxxxx
    {0x110000, 4, 0xF0},  // 11110xxx 10xxxxxx 10xxxxxx 10xxxxxx
};

// The longest byte form: no code point read from UTF-16 needs more.
inline constexpr unsigned kMaxUtf8Bytes = 4;

// Returns the number of bytes of the form of `value` (a value read from UTF-16,
// at most 0x10FFFF).
constexpr unsigned Utf8SizeOf(char32_t value) {
    for (const Utf8ByteForm& form : kUtf8ByteForms)
        if (value < form.limit) return form.bytes;
    return kMaxUtf8Bytes;
}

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
    if (__builtin_expect((unit & 0xFC00) != 0xD800, 1) || end - at < 2 || (at[1] & 0xFC00) != 0xDC00)
        return {unit, 1};
    return {0x10000 + ((unit - 0xD800) << 10) + (char32_t(at[1]) - 0xDC00), 2};
}

// Units below the limit of the first byte form are their own one byte; the
// two passes take runs of them without reading code points, since ordinary
// trace text is mostly such units.
inline constexpr char32_t kUtf8SingleByteLimit = kUtf8ByteForms[0].limit;

// Returns the number of UTF-8 bytes `length` units of `text` encode to. The
// result may exceed 32 bits (three bytes per unit); the caller checks.
inline std::uint64_t MeasureUtf8(const char16_t* text, unsigned length) {
    const char16_t* const end = text + length;
    std::uint64_t bytes = 0;
    for (const char16_t* at = text; at != end;) {
        if (*at < kUtf8SingleByteLimit) {
            ++bytes;
            ++at;
            continue;
        }
        const Utf16CodePoint cp = NextUtf16CodePoint(at, end);
        bytes += Utf8SizeOf(cp.value);
        at += cp.units;
    }
    return bytes;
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

// Encodes `length` units of `text` into `out`, which has room for `room`
// bytes. Stops before a code point that no longer fits, so with room =
// MeasureUtf8(text, length) the whole text is written. Returns the number of
// bytes written.
inline unsigned EncodeUtf8(const char16_t* text, unsigned length, char* out, unsigned room) {
    const char16_t* const end = text + length;
    char* const start = out;
    char* const limit = out + room;
    for (const char16_t* at = text; at != end;) {
        if (*at < kUtf8SingleByteLimit) {
            if (out == limit) break;
            *out++ = static_cast<char>(*at++);
            continue;
        }
        const Utf16CodePoint cp = NextUtf16CodePoint(at, end);
        const unsigned bytes = Utf8SizeOf(cp.value);
        if (static_cast<std::size_t>(limit - out) < bytes) break;
        out = PutUtf8CodePoint(cp.value, bytes, out);
        at += cp.units;
    }
    return static_cast<unsigned>(out - start);
}

}  // namespace oru::detail
