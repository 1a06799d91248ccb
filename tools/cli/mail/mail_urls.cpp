// The URLs of a message's plain text and of its HTML attributes.
#include "tools/cli/mail/mail_urls.h"

#include <cstring>
#include <utility>

namespace heurap {
namespace tool {
namespace {

// Gathers http and https URLs into one ordered list without duplicates. AddFromText looks for a
// scheme and cuts the URL at the first character that cannot belong to it, while AddFromHtml steps
// through tags and attributes, decodes the href and src values and keeps those with a scheme. Both
// end in Add, whose m_seen is shared, so a link found in the text is not listed again from the
// HTML. Results follow the order of the calls. The character tests are plain ASCII comparisons and
// do not depend on the locale.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The cast matters where char is signed: bytes of a UTF-8 sequence would be negative, pass the `<=
// 0x20` test and cut the URL short.
bool EndsPlainUrl(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f || c == '<' || c == '>' || c == '"' || c == '\'' || c == '`';
}

// strchr also finds the terminating zero of its list, so a NUL byte has to be ruled out
// separately.
bool EndsSentence(char c) { return std::strchr(".,;:!?)", c) != nullptr && c != '\0'; }

// The length of "http://" or "https://" at `at`, 0 if neither is there.
std::size_t SchemeLength(const std::string& text, std::size_t at) {
    static const char* const kSchemes[] = {"http://", "https://"};
    for (const char* scheme : kSchemes) {
        const std::size_t length = std::strlen(scheme);
        // `at` must not exceed text.size(), or the unsigned subtraction wraps and the reads below
        // leave the string.
        if (text.size() - at < length) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; ++i) same = LowerAscii(text[at + i]) == scheme[i];
        if (same) return length;
    }
    return 0;
}

// Compares the half-open range [begin, end) with `lower`, which must already be lower case. The
// length test keeps `srcset` from matching `src` and bounds the index into `lower`.
bool EqualsLower(const std::string& text, std::size_t begin, std::size_t end, const char* lower) {
    if (end - begin != std::strlen(lower)) return false;
    for (std::size_t i = begin; i < end; ++i) {
        if (LowerAscii(text[i]) != lower[i - begin]) return false;
    }
    return true;
}

void AppendUtf8(unsigned long code, std::string& out) {
    // Zero, surrogates and values past U+10FFFF have no valid encoding here and become U+FFFD. A
    // valid code such as 0x20ac takes the three-byte branch and gives e2 82 ac.
    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) code = 0xfffd;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// An attribute value with its character references replaced: the named
// ones a URL uses and every numeric one; any other '&' stays as written.
std::string WithReferencesReplaced(const std::string& value) {
    static const struct {
        const char* name;
        char replacement;
    } kNamed[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    std::string out;
    out.reserve(value.size());
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] != '&') {
            out += value[i++];
            continue;
        }
        const std::size_t semicolon = value.find(';', i + 1);
        // At most nine characters may stand between '&' and ';', enough for `#x10ffff` or
        // `#1114111`. Otherwise only the '&' is copied, and the scan goes on right behind it.
        if (semicolon == std::string::npos || semicolon - i > 10) {
            out += value[i++];
            continue;
        }
        const std::string name = value.substr(i + 1, semicolon - i - 1);
        bool replaced = false;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits = name.substr(hex ? 2 : 1);
            unsigned long code = 0;
            bool valid = !digits.empty();
            for (char c : digits) {
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f')
                    digit = LowerAscii(c) - 'a' + 10;
                if (digit < 0)
                    valid = false;
                else
                    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
                if (code > 0x10ffff) code = 0x110000;  // stays out of range, without overflow
            }
            if (valid) {
                AppendUtf8(code, out);
                replaced = true;
            }
        } else {
            for (const auto& named : kNamed) {
                // The match is exact and case-sensitive, so `&AMP;` stays as written.
                if (name == named.name) {
                    out += named.replacement;
                    replaced = true;
                }
            }
        }
        if (replaced) {
            // Resuming after the semicolon decodes each reference once: `&amp;lt;` becomes `&lt;`,
            // not '<'.
            i = semicolon + 1;
        } else {
            // Only the '&' is passed over, because a real reference may start before the
            // semicolon: in `a&b&amp;c` the first try sees the name `b&amp` and fails, the second
            // '&' is then replaced.
            out += value[i++];
        }
    }
    return out;
}

std::string TrimmedSpaces(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsSpace(text[begin])) ++begin;
    while (end > begin && IsSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

bool StartsWithWebScheme(const std::string& text, std::size_t at) { return SchemeLength(text, at) != 0; }

void MailUrls::Add(std::string url) {
    // URLs are compared byte for byte, so two spellings that differ only in case are both kept.
    if (m_seen.count(url) != 0) return;
    // The set takes its copy before the string is moved into the list; the other order would
    // record a moved-from value.
    m_seen.insert(url);
    m_list.push_back(std::move(url));
}

void MailUrls::AddFromText(const std::string& text) {
    std::size_t at = 0;
    while ((at = text.find_first_of("hH", at)) != std::string::npos) {
        const std::size_t scheme = SchemeLength(text, at);
        if (scheme == 0) {
            ++at;
            continue;
        }
        std::size_t end = at + scheme;
        while (end < text.size() && !EndsPlainUrl(text[end])) ++end;
        std::size_t kept = end;
        while (kept > at + scheme && EndsSentence(text[kept - 1])) --kept;
        if (kept > at + scheme) Add(text.substr(at, kept - at));
        // Continues after the whole run, so a URL inside another one's query is not listed on its
        // own.
        at = end;
    }
}

void MailUrls::AddFromHtml(const std::string& html) {
    const std::size_t size = html.size();
    std::size_t at = 0;
    while ((at = html.find('<', at)) != std::string::npos) {
        ++at;
        // `at` is at most size here, a position compare accepts, so a '<' as the last character is
        // harmless.
        if (html.compare(at, 3, "!--") == 0) {
            const std::size_t close = html.find("-->", at + 3);
            // A comment that is never closed hides the rest of the HTML.
            if (close == std::string::npos) return;
            at = close + 3;
            continue;
        }
        const bool letter = at < size && ((html[at] >= 'a' && html[at] <= 'z') || (html[at] >= 'A' && html[at] <= 'Z'));
        // Closing tags, declarations and a lone '<' in text are passed over, as no letter follows
        // the '<'.
        if (!letter) continue;
        // The tag's name, then its attributes up to the '>' that closes it.
        while (at < size && !IsSpace(html[at]) && html[at] != '>' && html[at] != '/') ++at;
        while (at < size && html[at] != '>') {
            if (IsSpace(html[at]) || html[at] == '/') {
                ++at;
                continue;
            }
            // The name may be empty when a stray '=' comes first; that '=' is consumed below, so
            // the loop still advances.
            const std::size_t name_begin = at;
            while (at < size && !IsSpace(html[at]) && html[at] != '=' && html[at] != '>' && html[at] != '/') ++at;
            const std::size_t name_end = at;
            while (at < size && IsSpace(html[at])) ++at;
            // An attribute without a value, such as `disabled`; `at` already rests on the next
            // name or the closing '>'.
            if (at >= size || html[at] != '=') continue;
            ++at;
            while (at < size && IsSpace(html[at])) ++at;
            std::size_t value_begin = at;
            std::size_t value_end;
            // A quoted value may contain '>' without ending the tag. If its closing quote is
            // missing, it runs to the end of the HTML, and the scan ends with it.
            if (at < size && (html[at] == '"' || html[at] == '\'')) {
                const char quote = html[at];
                value_begin = at + 1;
                const std::size_t close = html.find(quote, value_begin);
                value_end = close == std::string::npos ? size : close;
                at = close == std::string::npos ? size : close + 1;
            } else {
                while (at < size && !IsSpace(html[at]) && html[at] != '>') ++at;
                value_end = at;
            }
            if (EqualsLower(html, name_begin, name_end, "href") || EqualsLower(html, name_begin, name_end, "src")) {
                std::string value =
                    TrimmedSpaces(WithReferencesReplaced(html.substr(value_begin, value_end - value_begin)));
                if (SchemeLength(value, 0) != 0 && value.size() > SchemeLength(value, 0)) Add(std::move(value));
            }
        }
    }
}

}  // namespace tool
}  // namespace heurap
