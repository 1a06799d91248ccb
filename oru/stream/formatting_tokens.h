// Constant code-unit tokens of the formatting functions. Digits are lowercase
// only; digit values 36 to 38 (bases 37 to 39) are zero units.
#pragma once

namespace oru::stream {

template <class CharT>
struct formatting_tokens;

template <>
struct formatting_tokens<char16_t> {
    static constexpr char16_t negative[1] = {u'-'};
    static constexpr char16_t base_lower[2] = {u'0', u'x'};
    // 36 digits, then three zero units (the literal's own terminator is the third).
    static constexpr char16_t digits_lower[39] = u"0123456789abcdefghijklmnopqrstuvwxyz\0\0";
};

}  // namespace oru::stream
