// The command-line host's mail reader against a generator: the input is
// read twice.
//
// First as a message as it stands: the reader must not crash, must read
// nothing past the bytes, and what it hands out must hang together (the
// URL is the first of the URLs, each listed once and of a web scheme,
// media types in lower case).
//
// Then as the plan of a message: a tree of parts (multiparts, plain and
// HTML texts with URLs, images and attachments with names, an encoding and
// a charset each) and the subject and sender around it, written out with
// LF or CRLF line ends, folded headers, header names and media types in
// any case and parameters in each of their forms. The reader must give back
// what the tree says: the subject, the origin and its domain, the first
// plain text (else the first HTML), the first image, the first attachment
// with its name and type, every URL in order, and no note. Two variants of
// the written message must read the same: the message with every LF made
// CRLF, and the message with one more part that matches nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/cli/mail/mail_reader.h"

namespace {

using heurap::host::MailMessage;
using heurap::host::MailPart;

// The message written from the plan, shown with a failure to reproduce it.
const std::string* g_written = nullptr;

// The abort is what the fuzzer records as a failing input, so a failed check ends the run here.
// During the pass over the raw bytes `g_written` is null, and the failure is then reported by
// `what` alone.
void Check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "mail_reader_fuzz: %s\n", what);
    if (g_written != nullptr) std::fprintf(stderr, "the message written:\n%s\n[end]\n", g_written->c_str());
    std::abort();
}

bool LowerCase(const std::string& text) {
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') return false;
    }
    return true;
}

bool WebScheme(const std::string& url) {
    std::string head = url.substr(0, 8);
    for (char& c : head) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return head.compare(0, 7, "http://") == 0 || head.compare(0, 8, "https://") == 0;
}

// These rules hold for whatever the reader returns, so nothing here depends on the input being a
// well-formed message. An empty list of URLs has to come with an empty `url`.
void CheckConsistent(const MailMessage& message) {
    Check(message.url == (message.urls.empty() ? std::string() : message.urls.front()),
          "the URL is not the first of the URLs");
    for (std::size_t i = 0; i < message.urls.size(); ++i) {
        Check(WebScheme(message.urls[i]), "a URL of another scheme");
        // Each URL is compared with those before it, which covers every pair once. The comparison
        // is exact, so two URLs that differ in case count as two.
        for (std::size_t j = 0; j < i; ++j) Check(message.urls[i] != message.urls[j], "a URL listed twice");
    }
    for (const MailPart* part : {&message.text, &message.image, &message.attachment}) {
        Check(LowerCase(part->content_type), "a media type not in lower case");
        if (!part->present) Check(part->body.empty() && part->content_type.empty(), "an absent part with content");
    }
    Check(LowerCase(message.domain), "a domain not in lower case");
}

// ---- The plan of a message ----

enum class Kind { Plain, Html, Image, Attachment, Unused };
enum class Encoding { Bits, Base64, QuotedPrintable };
// `Builder::Part` casts a drawn number from 0 to 4 to this type. A new form needs that range
// widened and a case of its own in `Writer::Part`.
enum class NameForm { Quoted, Extended, Continued, ContentTypeName, EncodedWord };

// A node is either a multipart, which uses `subtype`, `boundary` and `children`, or a leaf, which
// uses the fields from `kind` on. `header_case` and `fold` serve both. Builder fills the tree,
// Writer turns it into bytes and `Expect` derives the answer from it, so a field that changes the
// written message may need handling in all three.
struct Node {
    bool multipart = false;
    std::string subtype;
    std::string boundary;
    std::vector<Node> children;

    Kind kind = Kind::Plain;
    std::string media_type;   // as written, in its case
    bool type_header = true;  // false: a plain text without Content-Type
    Encoding encoding = Encoding::Bits;
    bool latin1 = false;  // the text's charset is ISO-8859-1, else UTF-8
    std::string name;     // UTF-8; empty for none
    NameForm name_form = NameForm::Quoted;
    // This also tells an attached text from attached bytes: `Builder::Text` adds at least one
    // line, even if an empty one, while images and binary attachments have none. `Writer::Part`
    // and `Expect` both rely on it.
    std::vector<std::string> lines;  // a text's lines (UTF-8), without line ends
    // These are kept as the reader must return them, without the HTML escaping or the full stop
    // that may follow them in the line.
    std::vector<std::string> urls;   // the URLs the text holds, in order
    std::string bytes;               // an image's or attachment's bytes
    // 0 leaves the name as given, 1 makes it upper case and 2 lower case; see `HeaderName`.
    unsigned header_case = 0;        // how header names are written
    bool fold = false;               // parameters on lines of their own
};

// `Text` picks from this table with the numbers 0 to 4 and from `kWords` with 5 to 13, so a change
// in the size of either table has to be carried into its range and offset. The entries must stay
// distinct from the URL in `AddUnusedPart`, or that part could no longer show a wrongly collected
// URL.
const char* const kUrls[] = {"http://a.test/", "https://b.test/p?q=1&r=2", "HTTP://C.test/Up", "https://d.test/x_y~z",
                             "http://e.test/%C3%A9"};
const char* const kWords[] = {"hello",           "caf\xc3\xa9", "na\xc3\xafve", "account", "http:/not",
                              "mailto:x@y.test", "=",           "ends.",        "(see)"};
const char* const kNames[] = {"report.pdf", "r\xc3\xa9sum\xc3\xa9.pdf", "a b.zip", "logo.png",
                              "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.txt"};
const char* const kSubjects[] = {"Caf\xc3\xa9 account", "hello", "Action required: confirm your account now please",
                                 "\xc3\x89lodie's note", ""};

struct Plan {
    std::string subject;
    int subject_form = 0;  // 0 as is (ASCII), 1 B-encoded UTF-8, 2 Q-encoded ISO-8859-1
    std::string display;   // as a person reads it ("" for none)
    int display_form = 0;  // 0 plain, 1 B-encoded, 2 quoted
    std::string address;
    bool crlf = false;
    Node body;
};

// The loop variable is unsigned on purpose: where plain char is signed, bytes from 0x80 up would
// be negative and pass as ASCII.
bool Ascii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// UTF-8 of code points below 0x100 to ISO-8859-1.
std::string ToLatin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The two low bits of the lead byte go above the six of the next byte: C3 A9 gives
            // 0xC0 | 0x29 = 0xE9. The input must be well-formed and within U+00FF, since a longer
            // sequence would be folded into wrong characters without any sign.
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3f));
        }
    }
    return out;
}

std::vector<std::string> Latin1Lines(std::vector<std::string> lines) {
    for (std::string& line : lines) line = ToLatin1(line);
    return lines;
}

bool Latin1able(const std::string& utf8) {
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead bytes C2 and C3 introduce exactly U+0080 to U+00FF. The following byte has to
        // be skipped, because a continuation byte such as A9 would be refused here if it were
        // taken for a lead byte.
        if (c >= 0x80 && c != 0xc2 && c != 0xc3) return false;
        if (c >= 0x80) ++i;
    }
    return true;
}

// Draws the plan from the fuzzer's bytes. Each choice consumes input, so the order of the draws
// decides what a saved input means, and moving one changes the plan such an input gives. Once the
// bytes run out, the provider returns the lowest value of each range and false.
class Builder {
public:
    explicit Builder(FuzzedDataProvider& in) : m_in(in) {}

    Plan Build() {
        Plan plan;
        plan.subject = kSubjects[m_in.ConsumeIntegralInRange<int>(0, 4)];
        // ASCII subjects go out as they are and draw nothing. For the others the draw chooses
        // between the two encoded forms, and it is made only if the subject fits ISO-8859-1.
        plan.subject_form = Ascii(plan.subject) ? 0 : (Latin1able(plan.subject) && m_in.ConsumeBool() ? 2 : 1);
        static const char* const kDisplays[] = {"", "Account Security", "\xc3\x89lodie", "x@evil.test"};
        const int display = m_in.ConsumeIntegralInRange<int>(0, 3);
        plan.display = kDisplays[display];
        // The numbers are positions in `kDisplays`. The accented name needs an encoded word, and
        // the one holding an @ needs quotes. That last name also checks that the domain comes from
        // the real address and not from the display name.
        plan.display_form = display == 2 ? 1 : display == 3 ? 2 : 0;
        static const char* const kAddresses[] = {"e@x.test", "security@Example-Verify.TEST", "u@Good.TEST"};
        plan.address = kAddresses[m_in.ConsumeIntegralInRange<int>(0, 2)];
        plan.crlf = m_in.ConsumeBool();
        plan.body = Part(0, "");
        return plan;
    }

private:
    Node Part(int depth, const std::string& parent_boundary) {
        Node node;
        node.header_case = m_in.ConsumeIntegralInRange<unsigned>(0, 2);
        node.fold = m_in.ConsumeBool();
        // The depth limit is what ends the recursion on exhausted input: the draw then gives 0,
        // which asks for a multipart each time, until a leaf is forced at depth 4. The limit on
        // leaves stops new multiparts, but those already begun still receive their remaining
        // children, so a plan may hold more than ten leaves.
        if (depth < 4 && m_leaves < 10 && m_in.ConsumeIntegralInRange<int>(0, 2) == 0) {
            static const char* const kSubtypes[] = {"mixed", "alternative", "related"};
            node.multipart = true;
            node.subtype = kSubtypes[m_in.ConsumeIntegralInRange<int>(0, 2)];
            // The closing x keeps one boundary from being the beginning of another. Without it
            // "b1" would also begin "b10", and a line of one multipart could resemble the
            // delimiter of another.
            node.boundary = "b" + std::to_string(++m_boundaries) + "x";
            const int count = m_in.ConsumeIntegralInRange<int>(1, 4);
            for (int i = 0; i < count; ++i) node.children.push_back(Part(depth + 1, node.boundary));
            return node;
        }
        ++m_leaves;
        // The range leaves out `Unused`, which only `AddUnusedPart` creates. The same number
        // indexes `kTypes`, so the table has to follow the order of `Kind`. The kind must be set
        // before `Text` runs, which writes URLs differently for HTML.
        node.kind = static_cast<Kind>(m_in.ConsumeIntegralInRange<int>(0, 3));
        static const char* const kTypes[] = {"text/plain", "text/html", "image/png", "application/pdf"};
        node.media_type = Cased(kTypes[static_cast<int>(node.kind)]);
        if (node.kind == Kind::Plain || node.kind == Kind::Html) {
            Text(node, parent_boundary);
        } else {
            node.bytes = m_in.ConsumeBytesAsString(m_in.ConsumeIntegralInRange<std::size_t>(0, 48));
            // The bytes are arbitrary and may hold NULs or line ends, which base64 carries
            // unchanged whatever line ends the message uses.
            node.encoding = Encoding::Base64;
        }
        // Images and attachments skip the one-in-four draw that texts have to pass. Either way a
        // second draw decides whether there is a name, so an attachment may also go without one.
        if (node.kind == Kind::Attachment || node.kind == Kind::Image || m_in.ConsumeIntegralInRange<int>(0, 3) == 0) {
            if (m_in.ConsumeBool()) {
                node.name = kNames[m_in.ConsumeIntegralInRange<int>(0, 4)];
                node.name_form = static_cast<NameForm>(m_in.ConsumeIntegralInRange<int>(0, 4));
                if (Ascii(node.name) && node.name_form == NameForm::EncodedWord) node.name_form = NameForm::Quoted;
                // The quoted form and the Content-Type name write the name's bytes as they are, so
                // a name outside ASCII is moved to a form that encodes it. This keeps raw 8-bit
                // bytes out of the headers.
                if (!Ascii(node.name) && node.name_form == NameForm::Quoted) node.name_form = NameForm::Extended;
                if (!Ascii(node.name) && node.name_form == NameForm::ContentTypeName) {
                    node.name_form = NameForm::Continued;
                }
            }
        }
        // An ASCII plain text may go without its Content-Type.
        node.type_header = !(node.kind == Kind::Plain && node.encoding == Encoding::Bits && !node.latin1 &&
                             node.name.empty() && Ascii(Joined(node.lines, "\n")) && m_in.ConsumeBool());
        // A text part given as an attachment is an attachment.
        if ((node.kind == Kind::Plain || node.kind == Kind::Html) && m_in.ConsumeIntegralInRange<int>(0, 5) == 0) {
            // Only the kind changes: the media type, charset and lines remain those of a text. The
            // recorded URLs stay in the node, but `Expect` no longer counts them.
            node.kind = Kind::Attachment;
        }
        return node;
    }

    void Text(Node& node, const std::string& parent_boundary) {
        node.encoding = static_cast<Encoding>(m_in.ConsumeIntegralInRange<int>(0, 2));
        node.latin1 = m_in.ConsumeBool();
        const int line_count = m_in.ConsumeIntegralInRange<int>(1, 4);
        for (int l = 0; l < line_count; ++l) {
            std::string line;
            const int tokens = m_in.ConsumeIntegralInRange<int>(0, 5);
            for (int t = 0; t < tokens; ++t) {
                if (!line.empty()) line += ' ';
                const int pick = m_in.ConsumeIntegralInRange<int>(0, 13);
                if (pick < 5) {
                    const std::string url = kUrls[pick];
                    node.urls.push_back(url);
                    if (node.kind == Kind::Html) {
                        std::string escaped;
                        // The ampersand is the one character in `kUrls` that HTML needs escaped.
                        // "q=1&r=2" is written "q=1&amp;r=2", and the reader must give back the
                        // plain form.
                        for (char c : url) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
                        line +=
                            m_in.ConsumeBool() ? "<a href=\"" + escaped + "\">link</a>" : "<IMG SRC='" + escaped + "'>";
                    } else {
                        line += url;
                        // The full stop is not part of the recorded URL, so the reader has to
                        // leave it off.
                        if (m_in.ConsumeBool()) line += '.';
                    }
                } else {
                    line += kWords[pick - 5];
                }
            }
            // Lines that begin like the enclosing boundary and are not it.
            if (!parent_boundary.empty() && m_in.ConsumeIntegralInRange<int>(0, 4) == 0) {
                // Inside b1x this gives "--b1x0 more" or "--b1x-dash", the latter one dash short
                // of the closing "--b1x--". The reader must keep such a line as text. What the
                // line held before follows it, so its URLs still count.
                line = "--" + parent_boundary + (m_in.ConsumeBool() ? "0 more" : "-dash") + (line.empty() ? "" : " ") +
                       line;
            }
            node.lines.push_back(line);
        }
    }

    std::string Cased(const std::string& text) {
        std::string out = text;
        const int mode = m_in.ConsumeIntegralInRange<int>(0, 2);
        for (std::size_t i = 0; i < out.size(); ++i) {
            char& c = out[i];
            if (mode == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (mode == 2 && i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        return out;
    }

public:
    // The line end goes between lines and not after the last: two lines "a" and "b" give "a\nb".
    // Both the writer and `Expect` use this, so the bodies they produce agree on having no final
    // line end.
    static std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? end : "") + lines[i];
        return out;
    }

private:
    // The provider is shared with `CheckPlan`, which draws once more from it after the plan is
    // built.
    FuzzedDataProvider& m_in;
    int m_boundaries = 0;
    int m_leaves = 0;
};

// ---- Writing the plan out ----

std::string Base64(const std::string& bytes, const std::string& eol) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned value = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            value = (value << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        // A group of n bytes gives n + 1 characters and is filled up with "=". The single byte "a"
        // (0x61) makes the value 0x610000, whose first two six-bit groups are 24 and 16, giving
        // "YQ==".
        for (std::size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(value >> (18 - 6 * k)) & 0x3f] : '=';
        column += 4;
        // A line is broken after 19 groups, which is 76 characters. Callers that write into a
        // header pass an empty `eol`, so an encoded word is not split.
        if (column >= 76) {
            out += eol;
            column = 0;
        }
    }
    return out;
}

std::string QuotedPrintable(const std::vector<std::string>& lines, const std::string& eol) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        if (l) out += eol;
        std::size_t column = 0;
        const std::string& line = lines[l];
        for (std::size_t i = 0; i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            std::string piece;
            // A space at the end of a line is encoded because decoders drop trailing white space
            // there as padding added in transport. The equals sign is encoded because it
            // introduces an escape or a soft break.
            if (c == '=' || c >= 0x80 || (c == ' ' && i + 1 == line.size())) {
                piece = std::string("=") + kHex[c >> 4] + kHex[c & 15];
            } else {
                piece = std::string(1, static_cast<char>(c));
            }
            // The test takes the whole piece, so an escape such as "=E9" is not divided by the
            // break. With the "=" of the soft break a line reaches at most 73 characters, within
            // the 76 the encoding permits.
            if (column + piece.size() > 72) {
                out += "=" + eol;
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
    }
    return out;
}

std::string PercentEncoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Everything outside this short list is escaped, including characters the extended form
        // would permit, so the result needs no quotes: "a b.zip" becomes "a%20b.zip".
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += std::string("%") + kHex[c >> 4] + kHex[c & 15];
        }
    }
    return out;
}

std::string HeaderName(const char* name, unsigned header_case) {
    std::string out = name;
    for (char& c : out) {
        if (header_case == 1 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (header_case == 2 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

class Writer {
public:
    explicit Writer(const std::string& eol) : m_eol(eol) {}

    std::string Message(const Plan& plan) {
        std::string out;
        out += "From: " + From(plan) + m_eol;
        out += "Subject: " + Subject(plan) + m_eol;
        out += "MIME-Version: 1.0" + m_eol;
        // The top part's own headers continue the message header, and `Part` writes the blank line
        // that ends it. A further message header therefore has to be added before this call.
        Part(plan.body, true, out);
        return out;
    }

private:
    std::string From(const Plan& plan) {
        std::string display;
        if (plan.display_form == 1) display = "=?UTF-8?B?" + Base64(plan.display, "") + "?=";
        // Nothing is escaped inside the quotes, so a display name in this form must hold no quote
        // or backslash.
        if (plan.display_form == 2) display = "\"" + plan.display + "\"";
        if (plan.display_form == 0) display = plan.display;
        return display.empty() ? plan.address : display + " <" + plan.address + ">";
    }

    std::string Subject(const Plan& plan) {
        if (plan.subject_form == 1) return "=?UTF-8?B?" + Base64(plan.subject, "") + "?=";
        if (plan.subject_form == 2) {
            static const char kHex[] = "0123456789ABCDEF";
            std::string q;
            for (unsigned char c : ToLatin1(plan.subject)) {
                if (c == ' ')
                    q += '_';
                else if (c >= 0x80 || c == '=' || c == '?' || c == '_')
                    q += std::string("=") + kHex[c >> 4] + kHex[c & 15];
                else
                    q += static_cast<char>(c);
            }
            return "=?ISO-8859-1?Q?" + q + "?=";
        }
        // A long ASCII subject is folded at its spaces.
        std::string out;
        // The space is kept after the line end, where it marks the continuation line. Unfolding
        // removes just the line end, which restores the subject as planned.
        for (char c : plan.subject) out += c == ' ' && plan.subject.size() > 30 ? m_eol + " " : std::string(1, c);
        return out;
    }

    std::string Separator(const Node& node) { return node.fold ? ";" + m_eol + "\t" : "; "; }

    void Part(const Node& node, bool top, std::string& out) {
        const unsigned hc = node.header_case;
        if (node.multipart) {
            out += HeaderName("Content-Type", hc) + ": multipart/" + node.subtype + Separator(node) + "boundary=\"" +
                   node.boundary + "\"" + m_eol + m_eol;
            // Text before the first delimiter belongs to no part, so the reader must not take this
            // line for a body.
            out += "preamble" + m_eol;
            for (const Node& child : node.children) {
                out += "--" + node.boundary + m_eol;
                Part(child, false, out);
                // The line end before a delimiter belongs to the delimiter, not to the part. This
                // is why `Expect` has no line end after the last line of a body.
                out += m_eol;
            }
            out += "--" + node.boundary + "--" + m_eol;
            return;
        }
        const bool text = node.kind == Kind::Plain || node.kind == Kind::Html ||
                          (node.kind == Kind::Attachment && !node.lines.empty());
        std::string type_line = node.media_type;
        // If `type_header` is false this line is dropped together with its charset, which does no
        // harm to a pure ASCII text.
        if (text) type_line += Separator(node) + "charset=" + (node.latin1 ? "iso-8859-1" : "utf-8");
        std::string disposition;
        if (node.kind == Kind::Attachment)
            disposition = "attachment";
        else if (!node.name.empty() || node.kind == Kind::Image)
            disposition = "inline";
        if (!node.name.empty()) {
            switch (node.name_form) {
                case NameForm::Quoted:
                    disposition += Separator(node) + "filename=\"" + node.name + "\"";
                    break;
                case NameForm::Extended:
                    disposition += Separator(node) + "filename*=UTF-8''" + PercentEncoded(node.name);
                    break;
                case NameForm::Continued: {
                    const std::string encoded = PercentEncoded(node.name);
                    std::size_t half = encoded.size() / 2;
                    while (
                        half > 0 && half < encoded.size() &&
                        (encoded[half] == '%' || encoded[half - 1] == '%' || (half > 1 && encoded[half - 2] == '%'))) {
                        --half;
                    }
                    // Only the first piece names the charset; the reader has to join the pieces
                    // before it decodes them as UTF-8.
                    disposition += Separator(node) + "filename*0*=UTF-8''" + encoded.substr(0, half) + Separator(node) +
                                   "filename*1*=" + encoded.substr(half);
                    break;
                }
                case NameForm::ContentTypeName:
                    // The disposition stays without a filename here, so the reader has to fall
                    // back on the name in Content-Type.
                    type_line += Separator(node) + "name=\"" + node.name + "\"";
                    break;
                case NameForm::EncodedWord:
                    disposition += Separator(node) + "filename=\"=?UTF-8?B?" + Base64(node.name, "") + "?=\"";
                    break;
            }
        }
        if (node.type_header) out += HeaderName("Content-Type", hc) + ": " + type_line + m_eol;
        if (!disposition.empty()) out += HeaderName("Content-Disposition", hc) + ": " + disposition + m_eol;
        std::string content;
        const std::string payload =
            text ? (node.latin1 ? ToLatin1(Builder::Joined(node.lines, "\n")) : Builder::Joined(node.lines, "\n"))
                 : node.bytes;
        switch (node.encoding) {
            case Encoding::Base64:
                out += HeaderName("Content-Transfer-Encoding", hc) + ": base64" + m_eol;
                // The payload was joined with LF whatever `m_eol` is, and here `m_eol` only wraps
                // the encoded lines. The decoded text thus has LF even in a CRLF message.
                content = Base64(payload, m_eol);
                break;
            case Encoding::QuotedPrintable: {
                out += HeaderName("Content-Transfer-Encoding", hc) + ": quoted-printable" + m_eol;
                std::vector<std::string> lines = node.lines;
                if (node.latin1) {
                    // The charset is applied before the transfer encoding, so an é of a Latin-1
                    // text is written "=E9" and not "=C3=A9".
                    for (std::string& line : lines) line = ToLatin1(line);
                }
                content = QuotedPrintable(lines, m_eol);
                break;
            }
            case Encoding::Bits: {
                // ASCII content gets no encoding header, which tests the reader's default. For an
                // `Unused` part the payload is its empty `bytes` while its lines are what is
                // written, so those lines have to stay ASCII.
                const bool eight = !Ascii(payload);
                if (eight) out += HeaderName("Content-Transfer-Encoding", hc) + ": 8bit" + m_eol;
                std::vector<std::string> lines = node.lines;
                if (node.latin1) {
                    for (std::string& line : lines) line = ToLatin1(line);
                }
                content = Builder::Joined(lines, m_eol);
                break;
            }
        }
        // The blank line is needed even if the part has no header at all; the part then starts
        // with it. No line end follows the content: in a multipart the parent adds it, and a
        // message of a single part ends without one.
        out += m_eol + content;
        (void)top;
    }

    std::string m_eol;
};

// ---- What the plan says the reader gives back ----

struct Expected {
    MailPart text;
    // Kept apart from `text` because a plain text wins even when an HTML one comes before it.
    // `CheckPlan` chooses between them once the whole tree has been walked.
    MailPart html;
    MailPart image;
    MailPart attachment;
    std::vector<std::string> urls;
};

// A repeated URL keeps the place of its first appearance, across all the texts of the message.
void AddUrl(std::vector<std::string>& urls, const std::string& url) {
    for (const std::string& known : urls) {
        if (known == url) return;
    }
    urls.push_back(url);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Walks the tree in the order it is written, so the first leaf of a kind met here is also the
// first in the message. Text bodies are expected in UTF-8 whatever charset they were written in.
void Expect(const Node& node, const std::string& eol, Expected& expected) {
    if (node.multipart) {
        for (const Node& child : node.children) Expect(child, eol, expected);
        return;
    }
    MailPart part;
    part.present = true;
    part.content_type = Lower(node.media_type);
    part.name = node.name;
    const bool text = node.kind == Kind::Plain || node.kind == Kind::Html;
    // Base64 keeps the LF line ends it encodes; the other encodings give the
    // line ends of the message.
    if (text || !node.lines.empty())
        part.body = Builder::Joined(node.lines, node.encoding == Encoding::Base64 ? "\n" : eol);
    switch (node.kind) {
        case Kind::Plain:
            // URLs are collected from every plain and HTML text, also from those whose body is not
            // chosen.
            for (const std::string& url : node.urls) AddUrl(expected.urls, url);
            if (!expected.text.present) expected.text = part;
            break;
        case Kind::Html:
            for (const std::string& url : node.urls) AddUrl(expected.urls, url);
            if (!expected.html.present) expected.html = part;
            break;
        case Kind::Image:
            part.body = node.bytes;
            if (!expected.image.present) expected.image = part;
            break;
        case Kind::Attachment:
            // An attached text keeps its charset's bytes.
            part.body = node.lines.empty() ? node.bytes
                                           : Builder::Joined(node.latin1 ? Latin1Lines(node.lines) : node.lines,
                                                             node.encoding == Encoding::Base64 ? "\n" : eol);
            if (!expected.attachment.present) expected.attachment = part;
            break;
        case Kind::Unused:
            break;
    }
}

bool SamePart(const MailPart& a, const MailPart& b) {
    return a.present == b.present && a.content_type == b.content_type && a.name == b.name && a.body == b.body;
}

// Checks that the reader gave `read` where the plan says `expected`, and
// shows both when it did not.
void CheckPart(const MailPart& read, const MailPart& expected, const char* what) {
    // The details are printed first because `Check` does not return on failure. Bodies are given
    // by their size only, as they may be binary.
    if (!SamePart(read, expected)) {
        for (const MailPart* part : {&read, &expected}) {
            std::fprintf(stderr, "%s: present %d, type \"%s\", name \"%s\", %zu bytes\n",
                         part == &read ? "read" : "expected", part->present ? 1 : 0, part->content_type.c_str(),
                         part->name.c_str(), part->body.size());
        }
    }
    Check(SamePart(read, expected), what);
}

bool SameSelection(const MailMessage& a, const MailMessage& b, bool ignore_text_eol) {
    auto strip = [&](std::string text) {
        if (!ignore_text_eol) return text;
        std::string out;
        for (char c : text) {
            if (c != '\r') out += c;
        }
        return out;
    };
    // An attached text keeps the message's line ends as the text does.
    MailPart text_a = a.text;
    MailPart text_b = b.text;
    MailPart attachment_a = a.attachment;
    MailPart attachment_b = b.attachment;
    // The image is left out because it is written in base64, whose decoded bytes do not depend on
    // the message's line ends.
    for (MailPart* part : {&text_a, &text_b, &attachment_a, &attachment_b}) part->body = strip(part->body);
    return a.subject == b.subject && a.origin == b.origin && a.domain == b.domain && a.urls == b.urls &&
           SamePart(text_a, text_b) && SamePart(a.image, b.image) && SamePart(attachment_a, attachment_b);
}

// Adds a part that matches nothing to the first multipart, at `index`.
bool AddUnusedPart(Node& node, std::size_t index) {
    // A message that is a single leaf has nowhere to add a part, and the caller then skips this
    // variant. Otherwise the part goes into the root.
    if (!node.multipart) return false;
    Node unused;
    unused.kind = Kind::Unused;
    unused.media_type = "application/x-unused";
    // The URL is bait: it stands in a part that is neither plain text nor HTML, so it must not
    // appear among the URLs read.
    unused.lines = {"nothing to see at http://unused.test/"};
    // The extra one allows a place after the last child. With three children an index of 7 gives
    // 3, the end.
    const std::size_t at = index % (node.children.size() + 1);
    node.children.insert(node.children.begin() + static_cast<std::ptrdiff_t>(at), unused);
    return true;
}

void CheckPlan(FuzzedDataProvider& in) {
    Builder builder(in);
    Plan plan = builder.Build();
    const std::string eol = plan.crlf ? "\r\n" : "\n";
    const std::string written = Writer(eol).Message(plan);
    // This points at a local string, so it is valid only until this function returns; the entry
    // point clears it afterwards.
    g_written = &written;
    const MailMessage read = heurap::tool::ReadMailMessage(written);

    Expected expected;
    Expect(plan.body, eol, expected);
    Check(read.notes.empty(), "a note on a well-formed message");
    Check(read.subject == plan.subject, "the subject is not the one written");
    // The reader is expected to keep the quotes of a quoted display name, while an encoded one
    // comes back decoded.
    const std::string display = plan.display_form == 2 ? "\"" + plan.display + "\"" : plan.display;
    Check(read.origin == (display.empty() ? plan.address : display + " <" + plan.address + ">"),
          "the origin is not the one written");
    Check(read.domain == Lower(plan.address.substr(plan.address.rfind('@') + 1)), "the domain is not the sender's");
    // With no text of either kind this is an absent part, and the reader's text must then be
    // absent too.
    const MailPart& text = expected.text.present ? expected.text : expected.html;
    CheckPart(read.text, text, "the text is not the first plain text (else the first HTML)");
    CheckPart(read.image, expected.image, "the image is not the first image");
    CheckPart(read.attachment, expected.attachment, "the attachment is not the first attachment");
    Check(read.urls == expected.urls, "the URLs are not those of the texts, in order");

    // A CRLF plan is passed over, as the replacement would turn its line ends into CR CR LF. In an
    // LF plan the written message has no CR of its own, because arbitrary bytes are in base64.
    if (!plan.crlf) {
        std::string crlf;
        for (char c : written) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        Check(SameSelection(read, heurap::tool::ReadMailMessage(crlf), true), "CRLF line ends change the reading");
    }
    // This changes the plan, so it has to follow every check that uses the plan or `expected`. A
    // failure here still prints the first message, without the added part.
    if (AddUnusedPart(plan.body, in.ConsumeIntegral<std::size_t>())) {
        const MailMessage more = heurap::tool::ReadMailMessage(Writer(eol).Message(plan));
        Check(SameSelection(read, more, false), "a part that matches nothing changes the reading");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckConsistent(heurap::tool::ReadMailMessage(std::string(reinterpret_cast<const char*>(data), size)));
    // The plan is drawn from the same bytes that were just read as a message, so one input serves
    // both passes.
    FuzzedDataProvider in(data, size);
    CheckPlan(in);
    // The string is gone by now. Without the reset, a failure in the raw pass of the next input
    // would print through a dangling pointer.
    g_written = nullptr;
    return 0;
}
