// UTF-8 conversion of wide texts, one code point per element.
#include "trace/utf8.h"

#include <cstdint>
#include <cstring>

namespace {

// The byte forms, by length n (1 to 6):
//   n  lead byte   payload bits in the lead   largest value
//   1  0xxxxxxx    7                          0x7F
//   2  110xxxxx    5                          0x7FF
//   3  1110xxxx    4                          0xFFFF
//   4  11110xxx    3                          0x1FFFFF
//   5  111110xx    2                          0x3FFFFFF
//   6  1111110x    1                          0x7FFFFFFF
// followed by n - 1 continuation bytes 10xxxxxx, most significant group first.
constexpr unsigned char lead_prefix[7] = {0, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
constexpr std::uint32_t largest_value[7] = {0, 0x7F, 0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
constexpr unsigned char lead_payload_mask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

constexpr bool is_surrogate(std::uint32_t value) { return value >= 0xD800u && value <= 0xDFFFu; }
constexpr std::uint32_t byte_order_mark = 0xFEFFu;

// Bytes the encoding of `value` (0..0x7FFFFFFF) takes.
inline unsigned encoded_length(std::uint32_t value) {
    unsigned n = 1;
    while (n < 6 && value > largest_value[n]) ++n;
    return n;
}

// Writes the first `n` bytes of `bytes`, first byte in the low bits, at `o`:
// on a little-endian machine with one store of the word (two stores for three
// bytes), so that a form costs one or two stores instead of one per byte.
inline void store_bytes(unsigned char* o, std::uint32_t bytes, unsigned n) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (n == 3) {
        // A 16-bit and an 8-bit store from the register (a 3-byte copy of
        // the word would go through the stack).
        const std::uint16_t low = static_cast<std::uint16_t>(bytes);
        std::memcpy(o, &low, sizeof low);
        o[2] = static_cast<unsigned char>(bytes >> 16);
        return;
    }
    std::memcpy(o, &bytes, n);
#else
    for (unsigned i = 0; i != n; ++i) o[i] = static_cast<unsigned char>(bytes >> (8 * i));
#endif
}

// Writes the 2-, 3- and 4-byte forms of `value` at `o`, each put together in
// a register and stored at once. Written byte by byte, GCC vectorises the
// 4-byte form into code that costs more than the scalar bytes.
inline void write_form2(unsigned char* o, std::uint32_t value) {
    store_bytes(o, (lead_prefix[2] | (value >> 6)) | ((0x80u | (value & 0x3Fu)) << 8), 2);
}
inline void write_form3(unsigned char* o, std::uint32_t value) {
    store_bytes(
        o,
        (lead_prefix[3] | (value >> 12)) | ((0x80u | ((value >> 6) & 0x3Fu)) << 8) | ((0x80u | (value & 0x3Fu)) << 16),
        3);
}
inline void write_form4(unsigned char* o, std::uint32_t value) {
    store_bytes(o,
                (lead_prefix[4] | (value >> 18)) | ((0x80u | ((value >> 12) & 0x3Fu)) << 8) |
                    ((0x80u | ((value >> 6) & 0x3Fu)) << 16) | ((0x80u | (value & 0x3Fu)) << 24),
                4);
}

// Writes the `n`-byte form of `value` at `out`: the lead byte with the top
// bits, then 6 bits per continuation byte, most significant first.
inline void write_form(unsigned char* out, std::uint32_t value, unsigned n) {
    if (n == 1) {
        out[0] = static_cast<unsigned char>(value);
        return;
    }
    if (n == 2) {
        write_form2(out, value);
        return;
    }
    if (n == 3) {
        write_form3(out, value);
        return;
    }
    if (n == 4) {
        write_form4(out, value);
        return;
    }
    // The 5- and 6-byte forms, from the last continuation byte backwards.
    for (unsigned k = n - 1; k != 0; --k) {
        out[k] = static_cast<unsigned char>(0x80u | (value & 0x3Fu));
        value >>= 6;
    }
    out[0] = static_cast<unsigned char>(lead_prefix[n] | value);
}

// Length of the sequence that `lead` starts, or 0 when it starts none.
unsigned sequence_length(unsigned char lead) {
    if (lead < 0x80u) return 1;
    if ((lead & 0xE0u) == 0xC0u) return 2;
    if ((lead & 0xF0u) == 0xE0u) return 3;
    if ((lead & 0xF8u) == 0xF0u) return 4;
    if ((lead & 0xFCu) == 0xF8u) return 5;
    if ((lead & 0xFEu) == 0xFCu) return 6;
    return 0;
}

// Lead bytes refused outright unless errors are skipped: 0xC0 and 0xC1 can
// only start overlong 2-byte forms, 0xF5 starts values above U+13FFFF, 0xFF
// starts nothing. With errors skipped they are read by sequence_length.
bool is_refused_lead(unsigned char lead) { return lead == 0xC0u || lead == 0xC1u || lead == 0xF5u || lead == 0xFFu; }

}  // namespace

std::size_t utf8_to_wchar(const char* in, std::size_t in_size, wchar_t* out, std::size_t out_size, int flags) {
    if (!in || in_size == 0 || (out && out_size == 0)) return 0;
    const bool skip_errors = (flags & utf8_continue_past_errors) != 0;
    const bool drop_marks = (flags & utf8_drop_byte_order_marks) != 0;

    const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
    const unsigned char* const end = p + in_size;
    std::size_t result = 0;
    while (p < end) {
        const unsigned char lead = *p;
        if (!skip_errors && is_refused_lead(lead)) return 0;

        unsigned n = sequence_length(lead);
        if (n != 0 && static_cast<std::size_t>(end - p) < n) n = 0;
        for (unsigned i = 1; i < n; ++i) {
            if ((p[i] & 0xC0u) != 0x80u) n = 0;
        }
        if (n == 0) {
            if (!skip_errors) return 0;
            ++p;
            continue;
        }

        if (!out) {
            ++result;
            p += n;
            continue;
        }
        if (result >= out_size) return 0;

        std::uint32_t value = lead & lead_payload_mask[n];
        for (unsigned i = 1; i < n; ++i) value = (value << 6) | (p[i] & 0x3Fu);
        p += n;

        if (is_surrogate(value)) {
            if (!skip_errors) return 0;
            continue;
        }
        if (drop_marks && value == byte_order_mark) continue;
        out[result++] = static_cast<wchar_t>(value);
    }
    return result;
}

namespace {

// Counts the `n` bytes of `value` (Write false) or writes them at `o` and
// advances it; false when fewer than `n` bytes are left before `end`.
template <bool Write, bool CheckRoom>
inline bool put(unsigned char*& o, const unsigned char* end, std::size_t& counted, std::uint32_t value, unsigned n) {
    if (Write) {
        if (CheckRoom && static_cast<std::size_t>(end - o) < n) return false;
        write_form(o, value, n);
        o += n;
    } else {
        counted += n;
    }
    return true;
}

// The 5- and 6-byte forms and the negative elements: outside UTF-16's range
// and rare in any text. Writes the form of `value` at `o` (Write; `room`
// bytes are left there) and returns its length; returns 0 for an element to
// skip and -1 for a failure (an element that cannot be encoded, or no room
// for it).
template <bool Write, bool CheckRoom>
inline int put_rare(unsigned char* o, std::size_t room, std::uint32_t value, bool skip_errors) {
    if (value > largest_value[6]) return skip_errors ? 0 : -1;  // bit 31 set
    const unsigned n = encoded_length(value);
    if (Write) {
        if (CheckRoom && room < n) return -1;
        write_form(o, value, n);
    }
    return static_cast<int>(n);
}

template <bool Write, bool CheckRoom, bool Flags>
std::size_t encode_rare(const wchar_t* in, const wchar_t* in_end, unsigned char* out, unsigned char* o,
                        const unsigned char* out_end, std::size_t counted, int flags);

// The encoding loop from `in` (to `in_end`), compiled for counting (Write
// false: `out` and `o` unused; `counted` bytes so far) and for writing (`o`
// the next byte of the output that starts at `out`); all take their byte
// forms from the table above. The range tests follow the forms in order, so
// that each form is reached with its length known (the common ones without a
// search). CheckRoom false: the caller made sure that the output holds 6
// bytes for every element. Flags false: `flags` is 0, and the loop tests none
// of them. Rare false: the first element beyond the 4-byte form hands the
// rest of the text to encode_rare, a jump out of the loop, so that the loop
// itself calls nothing and keeps its state in registers it needs not save.
template <bool Write, bool CheckRoom, bool Flags, bool Rare>
inline std::size_t encode_from(const wchar_t* in, const wchar_t* in_end, unsigned char* out, unsigned char* o,
                               const unsigned char* out_end, std::size_t counted, int flags) {
    const bool skip_errors = Flags && (flags & utf8_continue_past_errors) != 0;
    const bool drop_marks = Flags && (flags & utf8_drop_byte_order_marks) != 0;
    for (; in != in_end; ++in) {
        const std::uint32_t value = static_cast<std::uint32_t>(*in);
        bool room;
        if (value <= largest_value[1]) {
            room = put<Write, CheckRoom>(o, out_end, counted, value, 1);
        } else if (value <= largest_value[2]) {
            room = put<Write, CheckRoom>(o, out_end, counted, value, 2);
        } else if (value <= largest_value[3]) {
            // Surrogates cannot be encoded; the byte-order mark may be dropped.
            if (__builtin_expect(is_surrogate(value) || value == byte_order_mark, 0)) {
                if (value != byte_order_mark) {
                    if (!skip_errors) return 0;
                    continue;
                }
                if (drop_marks) continue;
            }
            room = put<Write, CheckRoom>(o, out_end, counted, value, 3);
        } else if (value <= largest_value[4]) {
            if (Write) {
                if (CheckRoom && static_cast<std::size_t>(out_end - o) < 4) return 0;
                write_form4(o, value);
                o += 4;
            } else {
                counted += 4;
            }
            continue;
        } else {
            if constexpr (!Rare) {
                return encode_rare<Write, CheckRoom, Flags>(in, in_end, out, o, out_end, counted, flags);
            } else {
                const int n = put_rare<Write, CheckRoom>(o, Write ? static_cast<std::size_t>(out_end - o) : 0, value,
                                                         skip_errors);
                if (n < 0) return 0;
                if (Write)
                    o += n;
                else
                    counted += static_cast<unsigned>(n);
                continue;
            }
        }
        if (!room) return 0;
    }
    return Write ? static_cast<std::size_t>(o - out) : counted;
}

// The loop from the first element beyond the 4-byte form on, out of line.
template <bool Write, bool CheckRoom, bool Flags>
__attribute__((noinline)) std::size_t encode_rare(const wchar_t* in, const wchar_t* in_end, unsigned char* out,
                                                  unsigned char* o, const unsigned char* out_end, std::size_t counted,
                                                  int flags) {
    return encode_from<Write, CheckRoom, Flags, true>(in, in_end, out, o, out_end, counted, flags);
}

// The whole text of `in_size` elements into `out_size` bytes at `out`.
template <bool Write, bool CheckRoom, bool Flags>
inline std::size_t encode(const wchar_t* in, std::size_t in_size, unsigned char* out, std::size_t out_size, int flags) {
    return encode_from<Write, CheckRoom, Flags, false>(in, in + in_size, out, out, out + out_size, 0, flags);
}

// The checks of every entry and the choice of loop; Flags false: `flags` is
// 0 and no flag is tested anywhere.
template <bool Flags>
inline std::size_t convert(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size, int flags) {
    if (!in || in_size == 0 || (out && out_size == 0)) return 0;
    if (!out) return encode<false, false, Flags>(in, in_size, nullptr, 0, flags);
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(out);
    // An output of 6 bytes per element has room for any input.
    if (in_size <= SIZE_MAX / 6 && 6 * in_size <= out_size)
        return encode<true, false, Flags>(in, in_size, bytes, out_size, flags);
    return encode<true, true, Flags>(in, in_size, bytes, out_size, flags);
}

}  // namespace

std::size_t wchar_to_utf8_f(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size, int flags) {
    if (flags == 0) return convert<false>(in, in_size, out, out_size, 0);
    return convert<true>(in, in_size, out, out_size, flags);
}

std::size_t wchar_to_utf8(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size) {
    return convert<false>(in, in_size, out, out_size, 0);
}
