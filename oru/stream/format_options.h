// How one formatted value is laid out: field width, fill unit, where the fill
// goes, number base and prefix, and how much of a text is taken.
#pragma once

namespace oru::stream {

struct format_options_t {
    // Minimum number of units the value takes; 0 means no filling.
    unsigned width;
    // Number base; the caller reads it and passes it to stream_put_uint.
    unsigned base;
    // Texts only: the most bytes taken from the source; negative means the
    // whole zero-terminated text.
    int precision;
    // Where the fill goes: positive before everything (right adjustment),
    // 0 between prefix and digits (for texts: before), negative after
    // everything (left adjustment).
    int adjust;
    // Fill code unit; a value above 0xFFFF switches filling off.
    unsigned fill;
    // Without an explicit prefix, base 16 numbers get "0x" and base 8 numbers "0".
    bool show_base;
};

}  // namespace oru::stream
