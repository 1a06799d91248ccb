// The mail message the road takes in, read from an .eml file.
#include "heurap_road/mail_message.h"

#include <cctype>
#include <utility>
#include <vector>

namespace heurap {
namespace host {
namespace {

// Parts nested deeper than this are not looked into.
constexpr int kMaxDepth = 8;

// Takes its argument by value, so the caller's string keeps its case. The cast to unsigned char
// keeps tolower defined for bytes above 127, which a plain char may hold as negative numbers.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Narrows the range from begin up to end from both sides. For text of white space alone the first
// loop moves begin up to end, the second has nothing to do, and the result is empty.
std::string Trim(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

struct Entity {
    std::vector<std::pair<std::string, std::string>> headers;  // lower-case name, unfolded value
    std::string body;

    // Returns the first header of that name, so a repeated one further down is ignored. The match
    // is exact: `name` must be in lower case, as ReadEntity stores it. A missing header and an
    // empty one look the same to the caller.
    std::string Header(const char* name) const {
        for (const auto& header : headers) {
            if (header.first == name) return header.second;
        }
        return std::string();
    }
};

// Splits header block and body at the first empty line; unfolds continuation lines.
Entity ReadEntity(const std::string& bytes) {
    Entity entity;
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = bytes.find('\n', position);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(position, end - position);
        // Lines may end in CRLF or in a bare line feed. The carriage return has to go before the
        // empty-line test, or the header block of a CRLF message would not end.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        position = end + 1;
        if (line.empty()) break;
        // With no header read yet there is nothing to continue, so an indented first line goes on
        // to the colon test like any other.
        if ((line[0] == ' ' || line[0] == '\t') && !entity.headers.empty()) {
            entity.headers.back().second += " " + Trim(line);
            continue;
        }
        const std::size_t colon = line.find(':');
        // A line without a colon is skipped and does not end the header block.
        if (colon == std::string::npos) continue;
        entity.headers.emplace_back(Lower(Trim(line.substr(0, colon))), Trim(line.substr(colon + 1)));
    }
    // Without an empty line, or with nothing behind it, position has reached the end and the body
    // stays empty.
    if (position < bytes.size()) entity.body = bytes.substr(position);
    return entity;
}

// The value of parameter `name` in a header value like `type/sub; name="x"`.
std::string Parameter(const std::string& value, const std::string& name) {
    // The search runs on a lower-case copy and the result is cut from the original, so a boundary
    // keeps its case. Both strings have the same length, so offsets fit either. `name` itself must
    // be in lower case.
    const std::string lower = Lower(value);
    std::size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        // The name has to begin a parameter: a search for `name` must not stop inside `filename=`,
        // where the byte before the hit is an `e`.
        const bool starts = at == 0 || lower[at - 1] == ';' || std::isspace(static_cast<unsigned char>(lower[at - 1]));
        std::size_t after = at + name.size();
        while (after < lower.size() && std::isspace(static_cast<unsigned char>(lower[after]))) ++after;
        if (!starts || after >= lower.size() || lower[after] != '=') {
            at += name.size();
            continue;
        }
        ++after;
        while (after < value.size() && std::isspace(static_cast<unsigned char>(value[after]))) ++after;
        if (after < value.size() && value[after] == '"') {
            const std::size_t close = value.find('"', after + 1);
            // A quoted value may hold spaces and semicolons. In `name="x"` the opening quote is at
            // 5 and the closing one at 7, so 7 - 5 - 1 = 1 byte is taken; without a closing quote
            // the rest of the value is.
            return value.substr(after + 1, close == std::string::npos ? std::string::npos : close - after - 1);
        }
        std::size_t end = after;
        while (end < value.size() && value[end] != ';' && !std::isspace(static_cast<unsigned char>(value[end]))) ++end;
        return value.substr(after, end - after);
    }
    return std::string();
}

// Without a semicolon find gives npos and the whole value is taken. Collect also uses this for the
// disposition, where `Attachment; filename=a` gives `attachment`.
std::string MediaType(const std::string& content_type) {
    return Lower(Trim(content_type.substr(0, content_type.find(';'))));
}

// The bodies between the boundary lines of a multipart body.
std::vector<std::string> SplitParts(const std::string& body, const std::string& boundary) {
    std::vector<std::string> parts;
    const std::string delimiter = "--" + boundary;
    std::size_t position = 0;
    // npos stands for no boundary line seen yet; text before the first one is never stored.
    std::size_t part_start = std::string::npos;
    while (position <= body.size()) {
        std::size_t end = body.find('\n', position);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(position, end - position);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, delimiter.size(), delimiter) == 0) {
            if (part_start != std::string::npos && position >= part_start) {
                // The line break before a boundary line belongs to the boundary.
                std::size_t end_of_part = position;
                // Two steps, so that CRLF and a bare line feed both go. A part from 10 with `hi`
                // and CRLF has its boundary line at 14; the end moves to 12 and two bytes are
                // kept. Two boundary lines in a row give an empty part.
                if (end_of_part > part_start && body[end_of_part - 1] == '\n') --end_of_part;
                if (end_of_part > part_start && body[end_of_part - 1] == '\r') --end_of_part;
                parts.push_back(body.substr(part_start, end_of_part - part_start));
            }
            // The boundary followed by `--` closes the body, and whatever comes after it is not
            // read.
            if (line.compare(delimiter.size(), 2, "--") == 0) return parts;
            part_start = end + 1;
        }
        position = end + 1;
    }
    // Reached when the closing boundary is missing: the last part then runs to the end of the
    // body, its final line break included. The size test also keeps substr from throwing when the
    // last boundary line had no line feed.
    if (part_start != std::string::npos && part_start < body.size()) parts.push_back(body.substr(part_start));
    return parts;
}

// Walks the tree of parts depth first and fills each slot of the message once, so the first
// attachment, image and text in document order win and later ones are dropped.
void Collect(const Entity& entity, bool top, int depth, MailMessage& message) {
    const std::string content_type = entity.Header("content-type");
    const std::string type = content_type.empty() ? "text/plain" : MediaType(content_type);
    // A multipart entity at the depth limit, or one without a boundary, falls through and is
    // handled as a single part.
    if (type.compare(0, 10, "multipart/") == 0 && depth < kMaxDepth) {
        const std::string boundary = Parameter(content_type, "boundary");
        if (!boundary.empty()) {
            for (const std::string& part : SplitParts(entity.body, boundary)) {
                Collect(ReadEntity(part), false, depth + 1, message);
            }
            return;
        }
    }
    const std::string disposition = entity.Header("content-disposition");
    const bool attachment = MediaType(disposition) == "attachment";
    MailPart part;
    part.present = true;
    part.content_type = type;
    part.name = Parameter(disposition, "filename");
    if (part.name.empty()) part.name = Parameter(content_type, "name");
    part.body = entity.body;
    // The disposition is asked before the type: an image sent as an attachment fills the
    // attachment slot and leaves the image slot free.
    if (attachment) {
        if (!message.attachment.present) message.attachment = std::move(part);
    } else if (type.compare(0, 6, "image/") == 0) {
        if (!message.image.present) message.image = std::move(part);
    } else if (type == "text/plain" || (top && !message.text.present)) {
        // The top entity counts as text whatever its type, so a message that is only `text/html`
        // still has a text, while a nested `text/html` part is dropped.
        if (!message.text.present) message.text = std::move(part);
    }
}

std::string FirstUrl(const std::string& text) {
    std::size_t best = std::string::npos;
    for (const char* scheme : {"http://", "https://"}) {
        const std::size_t at = text.find(scheme);
        // npos is the largest value of its type, so the first hit of either scheme replaces it and
        // the earlier of two hits stays.
        if (at < best) best = at;
    }
    if (best == std::string::npos) return std::string();
    std::size_t end = best;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '>' &&
           text[end] != '"' && text[end] != '<') {
        ++end;
    }
    return text.substr(best, end - best);
}

// Searches from the right, so an at sign in the display name does not count. The domain ends at
// `>`, white space or the end of the value, and is empty when there is no at sign.
std::string DomainOf(const std::string& from) {
    const std::size_t at = from.rfind('@');
    if (at == std::string::npos) return std::string();
    std::size_t end = at + 1;
    while (end < from.size() && from[end] != '>' && !std::isspace(static_cast<unsigned char>(from[end]))) ++end;
    return Lower(from.substr(at + 1, end - at - 1));
}

}  // namespace

// Has no failure result. Empty input gives empty headers and, as a missing content type means
// `text/plain`, a text part that is present with an empty body.
MailMessage ParseMailMessage(const std::string& bytes) {
    MailMessage message;
    const Entity top = ReadEntity(bytes);
    message.subject = top.Header("subject");
    message.origin = top.Header("from");
    message.domain = DomainOf(message.origin);
    Collect(top, true, 0, message);
    // Has to follow Collect, which fills the text part; links in images and attachments are not
    // looked for.
    message.url = FirstUrl(message.text.body);
    return message;
}

}  // namespace host
}  // namespace heurap
