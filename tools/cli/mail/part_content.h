// The content of one leaf part of a parsed message, decoded in one pass
// over its bytes in the message: the transfer encoding (base64,
// quoted-printable, uuencode) removed and, for a text, the charset
// converted to UTF-8. The bytes are read in small blocks straight from the
// part's place in the message, so decoding holds nothing but its result.
//
// What is wrong with the content does not stop the decoding: a broken
// base64 or quoted-printable body is decoded as far as it goes (the
// decoder skips what it cannot read), a text in an unknown charset is
// passed on unconverted, and each is told in a note.
#pragma once

#include <gmime/gmime.h>

#include <string>
#include <vector>

namespace heurap {
namespace tool {

enum class ContentKind { Binary, Text };

// Returns the decoded content of `part`; appends to `notes` what went wrong,
// each note beginning with `where` (the part's place in the tree and its type).
std::string DecodedContent(GMimePart* part, ContentKind kind, const std::string& where,
                           std::vector<std::string>& notes);

}  // namespace tool
}  // namespace heurap
