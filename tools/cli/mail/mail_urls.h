// The web addresses of a message: the http and https URLs written in its
// plain text and those that the href and src attributes of its HTML name,
// kept in the order they appear, each once.
//
// In plain text a URL begins at "http://" or "https://" (the scheme in any
// case) and runs to the first space, control character or one of < > " ' `;
// the punctuation that ends a sentence (. , ; : ! ? and a closing
// parenthesis) is not part of it when it comes last. In HTML the value of
// every href and src attribute of a tag is taken, its character references
// (&amp;, &#38;, &#x26; and the like) replaced and its surrounding spaces
// dropped, when it is an http or https URL. Both scans read their text once
// and keep nothing of it but the URLs.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

namespace heurap {
namespace tool {

class MailUrls {
public:
    // Appends the URLs of plain text `text` that are not yet listed.
    void AddFromText(const std::string& text);
    // Appends the URLs of the href and src attributes of `html` not yet listed.
    void AddFromHtml(const std::string& html);
    // Appends `url` unless it is listed already.
    void Add(std::string url);

    const std::vector<std::string>& List() const { return m_list; }
    std::vector<std::string> Take() { return std::move(m_list); }

private:
    std::vector<std::string> m_list;
    std::unordered_set<std::string> m_seen;
};

// True when `text` begins, at `at`, with "http://" or "https://" in any case.
bool StartsWithWebScheme(const std::string& text, std::size_t at);

}  // namespace tool
}  // namespace heurap
