// UTF-8 conversion of wide texts (32-bit wchar_t, one code point per element).
//
// Sizes count elements: bytes on the UTF-8 side, wchar_t on the wide side.
// All three routines return 0 when `in` is null, `in_size` is 0, or `out` is
// non-null with `out_size` 0. With a null `out` they only count what the
// output would take. When the output has no room for the next complete
// character, and on any error, they return 0, whatever was written before:
// use the output only after a non-zero result.
//
// The UTF-8 side is the 31-bit form (1 to 6 bytes per character, values up to
// 0x7FFFFFFF): values above U+10FFFF are encoded, and the decoder accepts
// overlong and 5- and 6-byte forms.
#pragma once

#include <cstddef>

// Flags of wchar_to_utf8_f and utf8_to_wchar.
// Continue past errors: the offending input is skipped instead of failing.
constexpr int utf8_continue_past_errors = 1;
// Drop U+FEFF (byte-order mark) characters.
constexpr int utf8_drop_byte_order_marks = 2;

// Decodes `in_size` bytes of UTF-8 into `out` (at most `out_size` elements).
// Returns the number of wide characters stored; with a null `out`, the number
// of well-formed sequences (surrogates and byte-order marks included).
// Errors (returning 0 without utf8_continue_past_errors): the lead bytes
// 0xC0, 0xC1, 0xF5, 0xFF; a stray continuation byte, 0xFE; a truncated
// sequence; a decoded surrogate (0xD800..0xDFFF). With the flag, a malformed
// byte is skipped and a surrogate dropped.
std::size_t utf8_to_wchar(const char* in, std::size_t in_size, wchar_t* out, std::size_t out_size, int flags);

// Encodes `in_size` wide characters as UTF-8 into `out` (at most `out_size`
// bytes). Returns the number of bytes written (or needed with a null `out`);
// 0 for a surrogate or negative element, or when `out` is too small.
std::size_t wchar_to_utf8(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size);

// As wchar_to_utf8, with flags: utf8_continue_past_errors skips surrogate and
// negative elements, utf8_drop_byte_order_marks skips U+FEFF.
std::size_t wchar_to_utf8_f(const wchar_t* in, std::size_t in_size, char* out, std::size_t out_size, int flags);
