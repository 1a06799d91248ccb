// The pieces of a mail message that the command-line host hands to a mail
// session: its text, an image, an attachment, a URL, its origin and subject.
//
// A small reader of RFC 5322 messages with MIME parts: headers are unfolded
// and matched without regard to case; multipart bodies are split at their
// boundary, nested multiparts included. The first text/plain part that is not
// an attachment is the text (a message without parts is all text), the first
// image/* part the image, the first part with "Content-Disposition:
// attachment" the attachment. Bodies are kept as they stand in the file
// (transfer encodings are not decoded: the session never reads them).
#pragma once

#include <string>

namespace heurap {
namespace host {

struct MailPart {
    bool present = false;
    std::string content_type;  // the media type alone, lower case ("image/png")
    std::string name;          // filename= or name= parameter, if any
    std::string body;
};

struct MailMessage {
    std::string subject;  // the Subject header
    std::string origin;   // the From header
    std::string domain;   // the domain of the From address ("" if none)
    std::string url;      // the first http:// or https:// URL of the text ("" if none)
    MailPart text;
    MailPart image;
    MailPart attachment;
};

// Reads a message from its bytes. Never fails: what is missing stays empty.
MailMessage ParseMailMessage(const std::string& bytes);

}  // namespace host
}  // namespace heurap
