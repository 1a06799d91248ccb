// Whether a base64 or quoted-printable body is well formed, told block by
// block as the body is read (the decoder itself skips what it cannot read
// without saying so).
//
// Base64 is broken by a byte that is neither of its alphabet, '=' nor a
// space or line break, by data after its '=' padding, and by a count of
// characters that is not a multiple of four. Quoted-printable is broken by
// an '=' that is followed neither by two hexadecimal digits nor by spaces
// up to the end of its line. Other encodings are never broken.
#pragma once

#include <gmime/gmime.h>

#include <cstddef>

namespace heurap {
namespace tool {

class EncodingCheck {
public:
    explicit EncodingCheck(GMimeContentEncoding encoding) : m_encoding(encoding) {}

    // Reads the next `size` bytes of the body.
    void Feed(const char* data, std::size_t size);
    // After the last block: what is broken ("broken base64"), or null.
    const char* Broken() const;

private:
    void FeedBase64(unsigned char c);
    void FeedQuotedPrintable(unsigned char c);

    GMimeContentEncoding m_encoding;
    bool m_broken = false;
    // Base64: characters of the alphabet and padding so far; padding seen.
    std::size_t m_quantum = 0;
    bool m_padded = false;
    // Quoted-printable: 0 in text, 1 after '=', 2 after '=' and one digit,
    // 3 after '=' and spaces.
    int m_state = 0;
};

}  // namespace tool
}  // namespace heurap
