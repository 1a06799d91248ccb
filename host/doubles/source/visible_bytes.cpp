// Bytes as a host shows them: escapes for what is not printable.
#include "heurap_host/visible_bytes.h"

namespace heurap {
namespace host {

// Walks the bytes once, appending each to the result as itself or as an escape; the length alone
// bounds the walk, so an embedded zero byte comes out as \x00.
std::string VisibleBytes(const char* bytes, std::size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        // Where char is signed, 0xff would otherwise be -1 and index kDigits out of range.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        switch (byte) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            // Doubled, so a literal backslash can't read as the start of an escape.
            case '\\':
                out += "\\\\";
                break;
            default:
                if (byte >= 0x20 && byte < 0x7f) {
                    out += static_cast<char>(byte);
                } else {
                    out += "\\x";
                    // High nibble first, always two digits: 0x1b gives 1 then b.
                    out += kDigits[byte >> 4];
                    out += kDigits[byte & 0xf];
                }
        }
    }
    return out;
}

}  // namespace host
}  // namespace heurap
