// The command-line host's mail reader over the MIME parser.
#include "tools/cli/mail/mail_reader.h"

#include <gmime/gmime.h>

#include <memory>
#include <utility>

#include "tools/cli/mail/mail_urls.h"
#include "tools/cli/mail/part_content.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::MailMessage;
using heurap::host::MailPart;

// Parses a mail held in a string and fills a MailMessage with its subject, sender, text, first
// image, first attachment, URLs and notes on what was wrong. ReadMailMessage lends the bytes to
// the parser, reads the headers, then has a Collector walk the tree of parts. The parser's
// warnings and remarks on the content of parts end up in the same list of notes. Library objects
// that this code owns are held by smart pointers with matching deleters, while those that getters
// return are borrowed from the parsed message.
struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
// Holds one reference and drops it at the end of the scope. It is for objects returned by a
// constructing function; wrapping one that a getter merely lends would release it once too often.
template <class T>
using GPtr = std::unique_ptr<T, ObjectUnref>;

// For strings the library allocates for the caller, which must go back through g_free and not
// delete.
struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
using GString = std::unique_ptr<char, GFree>;

// Parser options are no GObject, so they need their own release function.
struct OptionsFree {
    void operator()(GMimeParserOptions* options) const { g_mime_parser_options_free(options); }
};

// The parser library keeps global tables; they are set up once per process
// and kept until it ends.
void InitialiseOnce() {
    // The initialiser of a static local runs once, even when several threads arrive here together.
    static const bool initialised = [] {
        g_mime_init();
        return true;
    }();
    (void)initialised;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) {
        // Only A to Z change, whatever the locale; bytes of UTF-8 sequences stay as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The switch has no default: a code without a case reaches the last return and still gives a
// usable note.
const char* WarningText(GMimeParserWarning code) {
    switch (code) {
        case GMIME_WARN_DUPLICATED_HEADER:
            return "a header given twice";
        case GMIME_WARN_DUPLICATED_PARAMETER:
            return "a parameter given twice";
        case GMIME_WARN_UNENCODED_8BIT_HEADER:
            return "8-bit bytes in a header";
        case GMIME_WARN_INVALID_CONTENT_TYPE:
            return "an invalid content type, taken as application/octet-stream";
        case GMIME_WARN_INVALID_RFC2047_HEADER_VALUE:
            return "an invalid encoded word in a header";
        case GMIME_WARN_MALFORMED_MULTIPART:
            return "a multipart without parts";
        case GMIME_WARN_TRUNCATED_MESSAGE:
            return "the message ends early (a closing boundary is missing)";
        case GMIME_WARN_MALFORMED_MESSAGE:
            return "a malformed message";
        case GMIME_CRIT_INVALID_HEADER_NAME:
            return "an invalid header name";
        case GMIME_CRIT_CONFLICTING_HEADER:
            return "conflicting headers";
        case GMIME_CRIT_CONFLICTING_PARAMETER:
            return "conflicting parameters";
        case GMIME_CRIT_MULTIPART_WITHOUT_BOUNDARY:
            return "a multipart without a boundary";
        case GMIME_WARN_INVALID_PARAMETER:
            return "an invalid header parameter";
        case GMIME_WARN_INVALID_ADDRESS_LIST:
            return "an invalid address list";
        case GMIME_CRIT_NESTING_OVERFLOW:
            return "multiparts nested too deep, the deeper parts are not read";
        case GMIME_WARN_PART_WITHOUT_CONTENT:
            return "a part without content";
        case GMIME_CRIT_PART_WITHOUT_HEADERS_OR_CONTENT:
            return "a part without headers or content";
    }
    return "a problem the parser did not name";
}

void OnWarning(gint64 offset, GMimeParserWarning code, const gchar* item, gpointer notes) {
    // A negative offset means that no position is known, and the note then starts with the text
    // itself. With an offset of 120 and the item "Subject", a repeated header reads "at byte 120:
    // a header given twice (Subject)".
    std::string note = offset >= 0 ? "at byte " + std::to_string(offset) + ": " + WarningText(code) : WarningText(code);
    if (item != nullptr && *item != '\0') note += std::string(" (") + item + ")";
    // `notes` is the vector registered with the callback in ReadMailMessage, passed through the
    // library as an untyped pointer.
    static_cast<std::vector<std::string>*>(notes)->push_back(std::move(note));
}

// The leaf parts in order, and what the message is made of.
class Collector {
public:
    explicit Collector(MailMessage& message) : m_message(message) {}

    // Walks the tree depth first, in the order of the parts. The path numbers them from 1 at each
    // level, so the second part of a multipart that comes first in the message is "1.2". The
    // outermost object has an empty path.
    void Visit(GMimeObject* object, const std::string& path) {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const int count = g_mime_multipart_get_count(multipart);
            for (int i = 0; i < count; ++i) {
                Visit(g_mime_multipart_get_part(multipart, i),
                      (path.empty() ? std::string() : path + ".") + std::to_string(i + 1));
            }
            return;
        }
        const std::string type = MediaType(object);
        // A message that is a single part has an empty path and is called part 1 in the notes.
        const std::string where = "part " + (path.empty() ? std::string("1") : path) + " (" + type + ")";
        const char* disposition = g_mime_object_get_disposition(object);
        // Without a disposition header the part is not an attachment, and its type alone decides.
        const bool attachment = disposition != nullptr && g_ascii_strcasecmp(disposition, "attachment") == 0;
        if (GMIME_IS_MESSAGE_PART(object)) {
            // An attached message is kept as a whole and not entered, so its inner text, images
            // and URLs do not mix with those of the outer mail. One that is not marked as an
            // attachment is passed over.
            if (attachment && !m_message.attachment.present) {
                m_message.attachment = Part(object, type, WrittenMessage(GMIME_MESSAGE_PART(object)));
            }
            return;
        }
        // DecodedContent needs a GMimePart, so other kinds of object end here.
        if (!GMIME_IS_PART(object)) return;
        GMimePart* part = GMIME_PART(object);
        // Tested before the type: an attached text or image file counts as the attachment and
        // supplies no text, image or URLs. The first attachment is kept, and later ones are not
        // even decoded.
        if (attachment) {
            if (!m_message.attachment.present) {
                m_message.attachment =
                    Part(object, type, DecodedContent(part, ContentKind::Binary, where, m_message.notes));
            }
        } else if (type.compare(0, 6, "image/") == 0) {
            if (!m_message.image.present) {
                m_message.image = Part(object, type, DecodedContent(part, ContentKind::Binary, where, m_message.notes));
            }
        } else if (type == "text/plain") {
            // Decoded even when the text is already taken, because URLs are collected from each
            // plain part. They have to be read before the string is moved into the message.
            std::string text = DecodedContent(part, ContentKind::Text, where, m_message.notes);
            m_urls.AddFromText(text);
            if (!m_message.text.present) m_message.text = Part(object, type, std::move(text));
        } else if (type == "text/html") {
            std::string html = DecodedContent(part, ContentKind::Text, where, m_message.notes);
            m_urls.AddFromHtml(html);
            // Held back in m_html until the walk is over, since a plain part may still follow.
            if (!m_html.present) m_html = Part(object, type, std::move(html));
        }
    }

    // The text/html part stands for the text when there is no plain one.
    void Finish() {
        // When neither kind was found, m_html is not present and the text stays absent too.
        if (!m_message.text.present) m_message.text = std::move(m_html);
        // Gives the member a defined empty value again after the move.
        m_html = MailPart();
        m_message.urls = m_urls.Take();
        // The first URL collected is also given on its own; without any, the field keeps its
        // default.
        if (!m_message.urls.empty()) m_message.url = m_message.urls.front();
    }

private:
    static std::string MediaType(GMimeObject* object) {
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // MIME takes a part without a content type as plain text.
        if (type == nullptr) return "text/plain";
        const GString mime_type(g_mime_content_type_get_mime_type(type));
        return LowerAscii(mime_type ? mime_type.get() : "text/plain");
    }

    static MailPart Part(GMimeObject* object, const std::string& type, std::string body) {
        MailPart part;
        part.present = true;
        part.content_type = type;
        const char* name = nullptr;
        // g_mime_part_get_filename works only on a GMimePart. An attached message is none, so its
        // name is looked up by hand, first in the disposition and then in the content type.
        if (GMIME_IS_PART(object)) {
            name = g_mime_part_get_filename(GMIME_PART(object));
        } else {
            name = g_mime_object_get_content_disposition_parameter(object, "filename");
            if (name == nullptr) name = g_mime_object_get_content_type_parameter(object, "name");
        }
        // The name belongs to the object, so it is copied; without one the field keeps its
        // default.
        if (name != nullptr) part.name = name;
        part.body = std::move(body);
        return part;
    }

    static std::string WrittenMessage(GMimeMessagePart* part) {
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        // The attachment is still reported as present, with an empty body.
        if (inner == nullptr) return std::string();
        GPtr<GMimeStream> stream(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
        GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream.get()));
        // Copied by length, which keeps zero bytes, and before the stream goes away together with
        // its array.
        return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
    }

    MailMessage& m_message;
    MailPart m_html;
    MailUrls m_urls;
};

// The domain of the first mailbox of the From header, lower case.
std::string OriginDomain(GMimeMessage* message) {
    InternetAddressList* from = g_mime_message_get_from(message);
    if (from == nullptr) return std::string();
    for (int i = 0; i < internet_address_list_length(from); ++i) {
        InternetAddress* address = internet_address_list_get_address(from, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address));
            if (members == nullptr || internet_address_list_length(members) == 0) continue;
            address = internet_address_list_get_address(members, 0);
        }
        if (!INTERNET_ADDRESS_IS_MAILBOX(address)) continue;
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        // A mailbox without an address ends the search; later senders are not tried.
        if (addr == nullptr) return std::string();
        const std::string text(addr);
        // The last '@' counts, because a quoted local part may contain one: "a@b"@Example.org
        // gives "example.org".
        const std::size_t at = text.rfind('@');
        return at == std::string::npos ? std::string() : LowerAscii(text.substr(at + 1));
    }
    return std::string();
}

// A header's value as a person reads it: unfolded, encoded words decoded.
std::string DecodedHeader(GMimeMessage* message, const char* name, GMimeParserOptions* options) {
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    GMimeHeader* header = g_mime_header_list_get_header(headers, name);
    // A missing header and an empty one both give an empty string.
    if (header == nullptr) return std::string();
    const char* raw = g_mime_header_get_raw_value(header);
    if (raw == nullptr) return std::string();
    // Unfolding comes first, so that the decoder sees encoded words on one line. Both calls return
    // new strings, which are freed here.
    const GString unfolded(g_mime_utils_header_unfold(raw));
    const GString decoded(g_mime_utils_header_decode_text(options, unfolded.get()));
    return decoded ? std::string(decoded.get()) : std::string();
}

// The message's bytes as a byte array for the parser's memory stream,
// without a copy: the array borrows them (its data and length are public
// fields), the stream is told it does not own the array, and the array is
// released without its data. The parser only reads; every part it makes
// refers to its place in these bytes, so the array outlives them all.
class BorrowedBytes {
public:
    explicit BorrowedBytes(const std::string& bytes) : m_array(g_byte_array_new()) {
        // A new array has no data yet, so nothing is lost by overwriting the pointer.
        m_array->data = reinterpret_cast<guint8*>(const_cast<char*>(bytes.data()));
        // The array's length is a guint, so a longer string is cut to G_MAXUINT bytes instead of
        // wrapping round to a small number.
        m_array->len = static_cast<guint>(bytes.size() < G_MAXUINT ? bytes.size() : G_MAXUINT);
    }
    ~BorrowedBytes() {
        // Cleared first, because g_byte_array_free with TRUE also frees the data, which here is
        // the string's memory.
        m_array->data = nullptr;
        m_array->len = 0;
        g_byte_array_free(m_array, TRUE);
    }
    // A copy would free the same array twice.
    BorrowedBytes(const BorrowedBytes&) = delete;
    BorrowedBytes& operator=(const BorrowedBytes&) = delete;

    GByteArray* Array() const { return m_array; }

private:
    GByteArray* m_array;
};

}  // namespace

MailMessage ReadMailMessage(const std::string& bytes) {
    InitialiseOnce();
    MailMessage message;
    const std::unique_ptr<GMimeParserOptions, OptionsFree> options(g_mime_parser_options_new());
    GMimeParserOptions* parser_options = options.get();
    // The callback writes straight into message.notes, so `message` must stay in place while the
    // parser works.
    g_mime_parser_options_set_warning_callback(parser_options, OnWarning, &message.notes);

    // Declared before the stream, the parser and the parsed message, so that it is destroyed after
    // them.
    const BorrowedBytes borrowed(bytes);
    // The lengths differ only when the constructor cut the message.
    if (bytes.size() > borrowed.Array()->len) {
        message.notes.push_back("the message is read to byte " + std::to_string(borrowed.Array()->len) + " only");
    }
    GPtr<GMimeStream> stream(g_mime_stream_mem_new());
    // Frees the stream's own empty array; the stream owns none after it.
    g_mime_stream_mem_set_byte_array(GMIME_STREAM_MEM(stream.get()), borrowed.Array());
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream.get()), FALSE);
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GPtr<GMimeMessage> parsed(g_mime_parser_construct_message(parser.get(), parser_options));
    // No message object means nothing to collect: the caller gets the notes and otherwise default
    // fields.
    if (!parsed) {
        message.notes.push_back("not a mail message: no header could be read");
        return message;
    }
    message.subject = DecodedHeader(parsed.get(), "Subject", parser_options);
    // The origin is the whole decoded From value, display name included; the domain below comes
    // from the parsed address list.
    message.origin = DecodedHeader(parsed.get(), "From", parser_options);
    message.domain = OriginDomain(parsed.get());
    Collector collector(message);
    // Borrowed from the parsed message, so it is not wrapped in a GPtr.
    GMimeObject* body = g_mime_message_get_mime_part(parsed.get());
    if (body != nullptr) collector.Visit(body, std::string());
    // Runs even without a body, and must come after the walk, since it settles the text and hands
    // over the URLs.
    collector.Finish();
    return message;
}

}  // namespace tool
}  // namespace heurap
