// The pieces of a mail message that the road hands to a mail session: its
// text, an image, an attachment, a URL, its origin and subject, and beside
// them every URL the message holds and what went wrong in reading it.
//
// The road only carries the pieces; a reader of the host fills them (the
// command-line host's is tools/cli/mail/mail_reader.h). Every text is UTF-8
// and every body decoded from its transfer encoding.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace host {

struct MailPart {
    bool present = false;
    std::string content_type;  // the media type alone, lower case ("image/png")
    std::string name;          // the file name of the part, decoded ("" if none)
    std::string body;          // the decoded content (a text part's converted to UTF-8)
};

struct MailMessage {
    std::string subject;             // the Subject header, decoded
    std::string origin;              // the From header, decoded
    std::string domain;              // the domain of the From address, lower case ("" if none)
    std::string url;                 // the first of `urls` ("" if none)
    std::vector<std::string> urls;   // every URL of the text and HTML parts, in order, each once
    std::vector<std::string> notes;  // what the reader found wrong in the message, in order
    MailPart text;
    MailPart image;
    MailPart attachment;
};

}  // namespace host
}  // namespace heurap
