// The URLs of plain text and of HTML attributes.
#include "tools/cli/mail/mail_urls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using heurap::tool::MailUrls;

// Feeds short inputs to the URL collector and compares its whole list, so a missing, extra or
// misplaced URL fails. One test covers plain text and the other HTML, where only href and src
// values of real tags count.
struct Case {
    const char* input;
    std::vector<std::string> urls;
};

TEST(MailUrlsTest, FindsTheUrlsOfPlainText) {
    const Case cases[] = {
        {"see http://a.test/x now", {"http://a.test/x"}},
        {"HTTPS://B.test/Up and http://a.test", {"HTTPS://B.test/Up", "http://a.test"}},
        {"end of a sentence: http://a.test/x. (or http://b.test/y)", {"http://a.test/x", "http://b.test/y"}},
        {"<http://a.test/q?x=1&y=2>\"http://b.test/\"'http://c.test/'",
         {"http://a.test/q?x=1&y=2", "http://b.test/", "http://c.test/"}},
        {"http://a.test/\thttp://a.test/\nhttp://a.test/", {"http://a.test/"}},
        {"http:// alone, http:/x, ftp://f.test/, mailto:m@x.test, http://.", {}},
        {"line\r\nhttp://a.test/\r\n", {"http://a.test/"}},
    };
    for (const Case& c : cases) {
        // A new collector for each case, because it gathers URLs and drops repeats; a shared one
        // would carry results over.
        MailUrls urls;
        urls.AddFromText(c.input);
        EXPECT_EQ(urls.List(), c.urls) << c.input;
    }
}

TEST(MailUrlsTest, FindsTheHrefAndSrcOfHtmlTags) {
    const Case cases[] = {
        {"<a href=\"http://a.test/?x=1&amp;y=2\">", {"http://a.test/?x=1&y=2"}},
        {"<A HREF='https://b.test/'><IMG SRC=http://c.test/i.png>", {"https://b.test/", "http://c.test/i.png"}},
        {"<a href = \" http://d.test/&#47;&#x41; \" >", {"http://d.test//A"}},
        {"<a title=\"href=http://no.test/\" href=\"http://yes.test/\">", {"http://yes.test/"}},
        {"<!-- <a href=\"http://no.test/\"> --><a href=mailto:m@x.test><img src=cid:logo>", {}},
        {"text http://no.test/ <p data-src=\"http://no.test/\">", {}},
        {"<a href=\"http://open.test/", {"http://open.test/"}},
        {"<a href=\"http://a.test/&unknown;&amp\">", {"http://a.test/&unknown;&amp"}},
    };
    for (const Case& c : cases) {
        MailUrls urls;
        urls.AddFromHtml(c.input);
        EXPECT_EQ(urls.List(), c.urls) << c.input;
    }
}

}  // namespace
