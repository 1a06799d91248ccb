// Escaping text for XML.
#include "xml_text.h"

#include "utf8_text.h"

namespace heurap {
namespace tool {

// Walks the text one UTF-8 sequence at a time, so a character of several bytes is copied whole or
// escaped, never split by an entity.
std::string XmlText(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8SequenceLength(text, at);
        // The test for length 3 comes before the reads at `at + 1` and `at + 2`, and guarantees
        // that both bytes exist.
        if (length == 0 || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') ||
            // U+FFFE and U+FFFF are outside XML's characters.
            (length == 3 && byte == 0xef && static_cast<unsigned char>(text[at + 1]) == 0xbf &&
             static_cast<unsigned char>(text[at + 2]) >= 0xbe)) {
            out += "\\x";
            out += kDigits[byte >> 4];
            out += kDigits[byte & 15];
            // Moves on by a single byte even when the sequence was longer. For U+FFFE (ef bf be)
            // the next two rounds find bf and be, which start no sequence, and the result is
            // "\xef\xbf\xbe".
            ++at;
            continue;
        }
        // The lead byte is enough to decide: the five markup characters are ASCII, and no byte of
        // a longer sequence has such a value.
        switch (byte) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out.append(text, at, length);
                break;
        }
        at += length;
    }
    return out;
}

}  // namespace tool
}  // namespace heurap
