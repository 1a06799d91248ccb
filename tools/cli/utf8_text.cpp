// UTF-8 validity and hex forms of bytes for the reports.
#include "utf8_text.h"

namespace heurap {
namespace tool {

// The lead byte fixes the length and the range of the second byte; later bytes need only be
// continuation bytes. `at` must be below text.size(): at the end, the string's closing NUL would
// pass as a sequence of one.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    // 110xxxxx 10xxxxxx from U+0080; 1110xxxx from U+0800, no surrogates;
    // 11110xxx from U+10000 to U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;  // the second byte's range
    // 0xc0 and 0xc1 are left out because they could only encode characters below U+0080 in a
    // longer form.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // e0 a0 80 is U+0800, the first character that needs three bytes; ed a0 80 would be
        // U+D800, the first surrogate.
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // f0 90 80 80 is U+10000 and f4 8f bf bf is U+10FFFF, the two ends of the four-byte range.
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    // Refuses a sequence cut off by the end of the text, before its later bytes are read.
    if (at + length > text.size()) return 0;
    const unsigned char second = static_cast<unsigned char>(text[at + 1]);
    if (second < low || second > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xc0) != 0x80) return 0;
    }
    return length;
}

// Each step moves by at least one byte, so the loop ends; an empty text is valid.
bool IsValidUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string HexBytes(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // The cast matters where char is signed: without it a byte such as 0xc3 would give a
        // negative index. 0xc3 becomes "c3".
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return hex;
}

}  // namespace tool
}  // namespace heurap
