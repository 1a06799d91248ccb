// Decoding a leaf part's content: transfer encoding, then charset.
#include "tools/cli/mail/part_content.h"

#include <cstring>
#include <memory>

#include "tools/cli/mail/encoding_check.h"

namespace heurap {
namespace tool {
namespace {

// Decodes a part by pushing its raw stream, block by block, through a chain of at most two GMime
// filters: transfer decoding first, then charset conversion, since the charset describes the
// decoded bytes. Filter hands each filter's output to the next and appends the last one's to the
// result. The filters keep state between blocks, so DecodedContent feeds them in order and flushes
// them exactly once at the end. This deleter drops the reference held on each filter when the
// function returns.
struct ObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
using FilterPtr = std::unique_ptr<GMimeFilter, ObjectUnref>;

// Bytes read from the message at a time.
constexpr std::size_t kBlock = 64 * 1024;

// US-ASCII counts as UTF-8 because it is a subset of it; neither needs a conversion filter.
bool IsUtf8Name(const char* charset) {
    const char* canonical = g_mime_charset_canon_name(charset);
    return g_ascii_strcasecmp(canonical, "utf-8") == 0 || g_ascii_strcasecmp(canonical, "us-ascii") == 0;
}

// Runs `in` through the filters in order and appends what comes out; with
// `last`, flushes what the filters hold back.
void Filter(const std::vector<GMimeFilter*>& filters, char* in, std::size_t length, bool last, std::string& out) {
    // With no filters the input is appended unchanged. Otherwise `data` may point into a filter's
    // own buffer, so it is copied out before the next call can reuse it.
    char* data = in;
    std::size_t size = length;
    for (GMimeFilter* filter : filters) {
        char* next = nullptr;
        std::size_t next_size = 0;
        std::size_t prespace = 0;
        if (last) {
            // Completing in chain order lets the charset filter receive the last bytes the decoder
            // held back before it is flushed itself.
            g_mime_filter_complete(filter, data, size, 0, &next, &next_size, &prespace);
        } else {
            g_mime_filter_filter(filter, data, size, 0, &next, &next_size, &prespace);
        }
        data = next;
        size = next_size;
    }
    out.append(data, size);
}

}  // namespace

std::string DecodedContent(GMimePart* part, ContentKind kind, const std::string& where,
                           std::vector<std::string>& notes) {
    std::string out;
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr) return out;
    GMimeStream* stream = g_mime_data_wrapper_get_stream(content);
    if (stream == nullptr) return out;
    const GMimeContentEncoding encoding = g_mime_data_wrapper_get_encoding(content);

    std::vector<FilterPtr> owned;
    switch (encoding) {
        case GMIME_CONTENT_ENCODING_BASE64:
        case GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE:
        case GMIME_CONTENT_ENCODING_UUENCODE:
            owned.emplace_back(g_mime_filter_basic_new(encoding, FALSE));
            break;
        default:
            break;
    }
    if (kind == ContentKind::Text) {
        const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
        // A text without a charset is not converted; the UTF-8 check at the end tells whether that
        // held.
        if (charset != nullptr && *charset != '\0' && !IsUtf8Name(charset)) {
            GMimeFilter* convert = g_mime_filter_charset_new(charset, "UTF-8");
            if (convert != nullptr) {
                owned.emplace_back(convert);
            } else {
                notes.push_back(where + ": unknown charset \"" + charset + "\", the text is passed on unconverted");
            }
        }
    }
    std::vector<GMimeFilter*> filters;
    for (const FilterPtr& filter : owned) filters.push_back(filter.get());

    EncodingCheck check(encoding);
    const gint64 length = g_mime_stream_length(stream);
    // Only a size hint, taken from the encoded length: base64 shrinks by a quarter, while a
    // charset conversion may still grow the string past it.
    if (length > 0) out.reserve(static_cast<std::size_t>(length));
    // The stream keeps its read position, so without the reset a second decoding of the same part
    // would start where the first stopped.
    g_mime_stream_reset(stream);
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        const ssize_t got = g_mime_stream_read(stream, block.get(), kBlock);
        if (got <= 0) break;
        // The check needs the bytes as they stand in the message, so it runs before the filters
        // get the writable block.
        check.Feed(block.get(), static_cast<std::size_t>(got));
        Filter(filters, block.get(), static_cast<std::size_t>(got), false, out);
    }
    // Gives the flush a valid pointer to go with its zero length.
    char nothing = 0;
    Filter(filters, &nothing, 0, true, out);
    const char* broken = check.Broken();
    if (broken != nullptr) notes.push_back(where + ": " + broken + ", decoded as far as it goes");
    if (kind == ContentKind::Text && !g_utf8_validate(out.data(), static_cast<gssize>(out.size()), nullptr)) {
        notes.push_back(where + ": the text is not valid UTF-8");
    }
    return out;
}

}  // namespace tool
}  // namespace heurap
