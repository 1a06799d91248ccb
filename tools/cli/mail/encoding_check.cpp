// The well-formedness of a base64 or quoted-printable body, block by block.
#include "tools/cli/mail/encoding_check.h"

namespace heurap {
namespace tool {
namespace {

// Runs the bytes of a body through one of two small state machines, chosen by the encoding, and
// remembers whether a rule was broken. The state lives in the object, so a block may end anywhere,
// even inside an escape. Once broken, a body stays broken and later blocks are skipped. Broken is
// meant for the end, because an incomplete group only counts as an error when no more bytes
// follow.
bool IsBase64Letter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t'; }

bool IsLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

}  // namespace

void EncodingCheck::Feed(const char* data, std::size_t size) {
    if (m_broken) return;
    for (std::size_t i = 0; i < size && !m_broken; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (m_encoding == GMIME_CONTENT_ENCODING_BASE64) FeedBase64(c);
        if (m_encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) FeedQuotedPrintable(c);
    }
}

void EncodingCheck::FeedBase64(unsigned char c) {
    if (IsBlank(c) || IsLineBreak(c)) return;
    if (c == '=') {
        m_padded = true;
        // Padding counts towards the group of four: "QQ==" gives 4 and passes, "QQ=" gives 3 and
        // is reported by Broken.
        ++m_quantum;
        return;
    }
    if (!IsBase64Letter(c) || m_padded) {
        m_broken = true;
        return;
    }
    ++m_quantum;
}

void EncodingCheck::FeedQuotedPrintable(unsigned char c) {
    switch (m_state) {
        // "=3D" goes through states 1 and 2 back to 0; "=", a space and a line break go through 1
        // and 3 back to 0.
        case 0:
            if (c == '=') m_state = 1;
            break;
        case 1:
            if (IsHex(c)) {
                m_state = 2;
            } else if (IsLineBreak(c)) {
                // A '\r' already ends the soft line break; the '\n' after it is then read as plain
                // text in state 0.
                m_state = 0;
            } else if (IsBlank(c)) {
                m_state = 3;
            } else {
                m_broken = true;
            }
            break;
        case 2:
            if (IsHex(c)) {
                m_state = 0;
            } else {
                m_broken = true;
            }
            break;
        default:
            if (IsLineBreak(c)) {
                m_state = 0;
            } else if (!IsBlank(c)) {
                m_broken = true;
            }
            break;
    }
}

const char* EncodingCheck::Broken() const {
    if (m_encoding == GMIME_CONTENT_ENCODING_BASE64) {
        // An empty body has a count of 0 and is well formed.
        return m_broken || m_quantum % 4 != 0 ? "broken base64" : nullptr;
    }
    if (m_encoding == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE) {
        // Only a half-read escape is an error at the end; a body that ends in '=', with or without
        // blanks after it, passes.
        return m_broken || m_state == 2 ? "broken quoted-printable" : nullptr;
    }
    return nullptr;
}

}  // namespace tool
}  // namespace heurap
