#include "trace/utf8.h"

#include <cstdint>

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
constexpr unsigned char lead_payload_mask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

constexpr bool is_surrogate(std::uint32_t value) { return value >= 0xD800u && value <= 0xDFFFu; }
constexpr std::uint32_t byte_order_mark = 0xFEFFu;

// Bytes the encoding of `value` (0..0x7FFFFFFF) takes.
unsigned encoded_length(std::uint32_t value) {
    if (value <= 0x7Fu) return 1;
    if (value <= 0x7FFu) return 2;
    if (value <= 0xFFFFu) return 3;
    if (value <= 0x1FFFFFu) return 4;
    if (value <= 0x3FFFFFFu) return 5;
    return 6;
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

std::size_t wchar_to_utf8_f(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size, int flags) {
    if (!in || in_size == 0 || (out && out_size == 0)) return 0;
    const bool skip_errors = (flags & utf8_continue_past_errors) != 0;
    const bool drop_marks = (flags & utf8_drop_byte_order_marks) != 0;

    unsigned char* o = reinterpret_cast<unsigned char*>(out);
    std::size_t result = 0;
    for (std::size_t i = 0; i != in_size; ++i) {
        const std::int32_t element = static_cast<std::int32_t>(in[i]);
        if (element < 0 || is_surrogate(static_cast<std::uint32_t>(element))) {
            if (!skip_errors) return 0;
            continue;
        }
        const std::uint32_t value = static_cast<std::uint32_t>(element);
        if (drop_marks && value == byte_order_mark) continue;

        const unsigned n = encoded_length(value);
        if (out) {
            if (out_size - result < n) return 0;
            o[result] = static_cast<unsigned char>(lead_prefix[n] | (value >> (6 * (n - 1))));
            for (unsigned k = 1; k < n; ++k)
                o[result + k] = static_cast<unsigned char>(0x80u | ((value >> (6 * (n - 1 - k))) & 0x3Fu));
        }
        result += n;
    }
    return result;
}

std::size_t wchar_to_utf8(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size) {
    return wchar_to_utf8_f(in, in_size, out, out_size, 0);
}
