/*
 * Formats a result code as eight hex digits followed by its message in parentheses, the message
 * being recoded from UTF-16 to UTF-8 one code point at a time.
 */
#include "heurap_host/result_text.h"

#include <cstdio>

#include "oru/result_messages.h"

namespace heurap {
namespace host {
namespace {

// Appends one code point in UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Lead byte holds the top bits, the next the low six: 0xe9 becomes c3 a9.
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

}  // namespace

std::string ResultMessageUtf8(int code) {
    const char16_t* text = oru::ResultMessage(code);
    std::string out;
    // No message gives an empty string, so ResultText then ends in "()".
    if (text == nullptr) return out;
    for (const char16_t* p = text; *p != 0; ++p) {
        char32_t c = *p;
        // Reading p[1] stays inside the string: *p is not 0, so p[1] is at worst the terminator,
        // which fails the range test.
        if (c >= 0xd800 && c < 0xdc00 && p[1] >= 0xdc00 && p[1] < 0xe000) {
            // For example, d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            c = 0x10000 + ((c - 0xd800) << 10) + (p[1] - 0xdc00);
            ++p;
        } else if (c >= 0xd800 && c < 0xe000) {
            c = 0xfffd;  // a lone surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string ResultText(int code) {
    char digits[16];
    // Ten characters and the terminator fit in 16; the cast prints a negative code as its bit
    // pattern.
    std::snprintf(digits, sizeof digits, "0x%08x", static_cast<unsigned>(code));
    return std::string(digits) + " (" + ResultMessageUtf8(code) + ")";
}

}  // namespace host
}  // namespace heurap
