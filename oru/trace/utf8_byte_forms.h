// The byte forms of UTF-8: the one description every UTF-16 to UTF-8 path of
// the framework chooses its bytes from.
#pragma once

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

// The most bytes one unit of UTF-16 text can take: a unit alone is below
// 0x10000, and a pair of units takes the four bytes of the last form.
inline constexpr unsigned kMaxUtf8BytesPerUnit = Utf8SizeOf(0xFFFF);
static_assert(2 * kMaxUtf8BytesPerUnit >= kMaxUtf8Bytes, "a pair of units fits two units' worth");

}  // namespace oru::detail
