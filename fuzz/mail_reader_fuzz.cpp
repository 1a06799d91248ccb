// Feeds arbitrary bytes to the command-line host's mail reader: it must never
// crash, and what it hands out must be consistent with the message it read
// (a part's body is bytes of the message, the domain is part of the origin
// in lower case, the URL is part of the text and ends where the text's URL
// ends, media types are lower case).
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "heurap_road/mail_message.h"

namespace {

void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "mail_reader_fuzz: %s\n", what);
    std::abort();
}

bool LowerCase(const std::string& text) {
    for (unsigned char c : text) {
        if (std::isupper(c)) return false;
    }
    return true;
}

void CheckPart(const heurap::host::MailPart& part, const std::string& bytes) {
    if (!part.present) {
        Check(part.body.empty() && part.content_type.empty() && part.name.empty(), "an absent part with content");
        return;
    }
    Check(bytes.find(part.body) != std::string::npos, "a part body that is not in the message");
    Check(LowerCase(part.content_type), "a media type not in lower case");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const heurap::host::MailMessage message = heurap::host::ParseMailMessage(bytes);
    CheckPart(message.text, bytes);
    CheckPart(message.image, bytes);
    CheckPart(message.attachment, bytes);
    std::string origin = message.origin;
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Check(origin.find(message.domain) != std::string::npos, "a domain that is not in the origin (lower case)");
    if (!message.url.empty()) {
        Check(message.text.body.find(message.url) != std::string::npos, "a URL that is not in the text");
        Check(message.url.compare(0, 7, "http://") == 0 || message.url.compare(0, 8, "https://") == 0,
              "a URL of another scheme");
        for (unsigned char c : message.url)
            Check(!std::isspace(c) && c != '<' && c != '>' && c != '"', "a URL running past its end");
    }
    return 0;
}
