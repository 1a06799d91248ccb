// The command-line host's mail reader: turns the bytes of an RFC 5322
// message with MIME parts into the pieces the road hands to a mail session.
//
// The message is parsed once, as a stream over its bytes; a part's content
// is decoded only when it is chosen or searched for URLs, in small blocks,
// so memory stays a small multiple of the message's size however deep its
// multiparts nest. Nothing is read past the given bytes.
//
//   - subject and origin: the Subject and From headers, encoded words
//     decoded and converted to UTF-8; the domain is that of the first From
//     address (after its last '@'), lower case;
//   - text: the first text/plain part that is not an attachment, else the
//     first text/html part (its HTML), decoded and converted to UTF-8;
//   - image: the first image/* part that is not an attachment;
//   - attachment: the first part whose disposition is "attachment" (a
//     message/rfc822 part included, as the message it holds);
//   - names: filename of the disposition, else name of the content type,
//     in either parameter form (quoted text, encoded words, or the
//     charset''percent-encoded form with continuations), decoded;
//   - urls: those of every plain text and HTML part that is not an
//     attachment, in order (mail_urls.h); url is the first.
// What is wrong in the message (a header or part the parser had to guess
// at, a missing boundary, an unknown charset, a broken encoding) becomes a
// note; reading never fails.
#pragma once

#include <string>

#include "heurap_road/mail_message.h"

namespace heurap {
namespace tool {

heurap::host::MailMessage ReadMailMessage(const std::string& bytes);

}  // namespace tool
}  // namespace heurap
