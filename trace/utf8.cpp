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

// Writes the 4-byte form of `value` at `o` with one 32-bit store of bytes
// computed in a register: written byte by byte, GCC vectorises this form into
// code that costs more than the scalar bytes.
inline void write_form4(unsigned char* o, std::uint32_t value) {
    const std::uint32_t b0 = lead_prefix[4] | (value >> 18);
    const std::uint32_t b1 = 0x80u | ((value >> 12) & 0x3Fu);
    const std::uint32_t b2 = 0x80u | ((value >> 6) & 0x3Fu);
    const std::uint32_t b3 = 0x80u | (value & 0x3Fu);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    const std::uint32_t word = (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
#else
    const std::uint32_t word = b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
#endif
    std::memcpy(o, &word, sizeof word);
}

// Writes the `n`-byte form of `value` at `out`: the lead byte with the top
// bits, then 6 bits per continuation byte, most significant first.
inline void write_form(unsigned char* out, std::uint32_t value, unsigned n) {
    if (n == 1) {
        out[0] = static_cast<unsigned char>(value);
        return;
    }
    if (n == 2) {
        out[0] = static_cast<unsigned char>(lead_prefix[2] | (value >> 6));
        out[1] = static_cast<unsigned char>(0x80u | (value & 0x3Fu));
        return;
    }
    if (n == 3) {
        out[0] = static_cast<unsigned char>(lead_prefix[3] | (value >> 12));
        out[1] = static_cast<unsigned char>(0x80u | ((value >> 6) & 0x3Fu));
        out[2] = static_cast<unsigned char>(0x80u | (value & 0x3Fu));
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
bool is_refused_lead(unsigned char lead) {
    return lead == 0xC0u || lead == 0xC1u || lead == 0xF5u || lead == 0xFFu;
}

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
// and rare in any text, so kept out of the loop. Writes the form of `value`
// at `o` (Write; `room` bytes are left there) and returns its length; returns
// 0 for an element to skip and -1 for a failure (an element that cannot be
// encoded, or no room for it).
template <bool Write, bool CheckRoom>
__attribute__((noinline)) int put_rare(unsigned char* o, std::size_t room, std::uint32_t value, bool skip_errors) {
    if (value > largest_value[6]) return skip_errors ? 0 : -1;  // bit 31 set
    const unsigned n = encoded_length(value);
    if (Write) {
        if (CheckRoom && room < n) return -1;
        write_form(o, value, n);
    }
    return static_cast<int>(n);
}

// The encoding loop, compiled for counting (Write false: `out` unused) and
// for writing; all take their byte forms from the table above. The range
// tests follow the forms in order, so that each form is reached with its
// length known (the common ones without a search). CheckRoom false: the
// caller made sure that the output holds 6 bytes for every element. Flags
// false: `flags` is 0, and the loop tests none of them.
template <bool Write, bool CheckRoom, bool Flags>
std::size_t encode(const wchar_t* in, std::size_t in_size, unsigned char* out, std::size_t out_size, int flags) {
    const bool skip_errors = Flags && (flags & utf8_continue_past_errors) != 0;
    const bool drop_marks = Flags && (flags & utf8_drop_byte_order_marks) != 0;
    const wchar_t* const in_end = in + in_size;
    unsigned char* o = out;
    const unsigned char* const out_end = out + out_size;
    std::size_t counted = 0;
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
            const int n = put_rare<Write, CheckRoom>(o, Write ? static_cast<std::size_t>(out_end - o) : 0, value,
                                                     skip_errors);
            if (n < 0) return 0;
            if (Write) o += n;
            else counted += static_cast<unsigned>(n);
            continue;
        }
        if (!room) return 0;
    }
    return Write ? static_cast<std::size_t>(o - out) : counted;
}

// encode with the flag tests compiled in only when there are flags.
template <bool Write, bool CheckRoom>
std::size_t encode_with(const wchar_t* in, std::size_t in_size, unsigned char* out, std::size_t out_size,
                        int flags) {
    if (flags == 0) return encode<Write, CheckRoom, false>(in, in_size, out, out_size, 0);
    return encode<Write, CheckRoom, true>(in, in_size, out, out_size, flags);
}

}  // namespace

std::size_t wchar_to_utf8_f(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size, int flags) {
    if (!in || in_size == 0 || (out && out_size == 0)) return 0;
    if (!out) return encode_with<false, false>(in, in_size, nullptr, 0, flags);
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(out);
    // An output of 6 bytes per element has room for any input.
    if (out_size / 6 >= in_size) return encode_with<true, false>(in, in_size, bytes, out_size, flags);
    return encode_with<true, true>(in, in_size, bytes, out_size, flags);
}

std::size_t wchar_to_utf8(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size) {
    return wchar_to_utf8_f(in, in_size, out, out_size, 0);
}
