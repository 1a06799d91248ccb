// Messages as mail clients send them, each with what the mail session must
// receive from the command-line host's reader: the decoded subject and
// origin, the text, the image and the attachment with their types and
// names, every URL in order, and the notes (each given by a piece of its
// text; none when the list is empty).
#pragma once

#include <string>
#include <vector>

namespace mail_test {

// Holds a table that pairs raw message bytes with the result that reading them must give. An
// expected part is a type, a name and a body; an empty type stands for a part the message lacks,
// so a default-built piece expects nothing in that place. Tests build the table afresh, hand a
// case's bytes to the reader and compare the result field by field. Types are expected in lower
// case whatever the message uses: image/PNG becomes image/png.
struct Piece {
    std::string type;  // "" when the message has none
    std::string name;
    std::string body;
};

// The table fills this struct by position, so a field added or moved here shifts the values of
// each case; neighbouring strings would still compile in the wrong place.
struct MailCase {
    const char* title;
    // Built from a literal without a length, so a NUL byte would cut the message short. The first
    // case uses CRLF line ends and the other messages use LF.
    std::string bytes;
    // Expected as UTF-8 with folding undone: the ISO-8859-1 byte =E9 becomes c3 a9, and "one", a
    // line end and " two" become "one two".
    std::string subject;
    std::string origin;
    std::string domain;
    // The first plain text, or the HTML when there is no plain text. The line end before a
    // boundary belongs to the boundary, so "see attached" has none, while an undivided message
    // keeps its last one, as in "hi\r\n".
    Piece text;
    Piece image;
    // The first attachment wins, a.zip before b.pdf. Its name may come from either header, and RFC
    // 2231 pieces are joined and decoded: r%C3%A9 and sum%C3%A9.pdf give one name.
    Piece attachment;
    // Covers texts that were not selected too: in the nested case the second plain text is
    // dropped, yet its URL is listed.
    std::vector<std::string> urls;
    // Matched by position and count, so an empty list demands a silent read. Broken base64 still
    // yields what decoded: R0lG* gives the body GIF and a note.
    std::vector<std::string> notes;
};

// Inline because several test files include this header. The table is returned by value, so a loop
// over the call keeps it alive, but a reference into one element must not outlive the expression
// that made the call.
inline std::vector<MailCase> MailCases() {
    // Positions matter: other tests take the nested message as [4] and the one with broken base64
    // as [7], so new cases belong after those. In the expected strings a hex escape swallows any
    // hex digit that follows it, so split the literal there.
    return {
        {"encoded words in the subject and the sender",
         "From: =?UTF-8?B?w4lsb2RpZQ==?= <e@x.test>\r\nSubject: =?ISO-8859-1?Q?Caf=E9_account?=\r\n\r\nhi\r\n",
         "Caf\xc3\xa9 account",
         "\xc3\x89lodie <e@x.test>",
         "x.test",
         {"text/plain", "", "hi\r\n"},
         {},
         {},
         {},
         {}},
        {"a base64 text with its URL and the href of its HTML alternative",
         "From: a@b.test\nSubject: s\nContent-Type: multipart/alternative; boundary=alt\n\n"
         "--alt\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
         "Z28gaHR0cDovL2EudGVzdC8gb2s=\n"
         "--alt\nContent-Type: text/html\n\n<a href=\"https://b.test/x?a=1&amp;b=2\">x</a>\n--alt--\n",
         "s",
         "a@b.test",
         "b.test",
         {"text/plain", "", "go http://a.test/ ok"},
         {},
         {},
         {"http://a.test/", "https://b.test/x?a=1&b=2"},
         {}},
        {"an attachment named in the RFC 2231 form, continued and folded",
         "From: a@b.test\nSubject: s\nContent-Type: multipart/mixed; boundary=m\n\n"
         "--m\nContent-Type: text/plain\n\nsee attached\n"
         "--m\nContent-Type: application/pdf\nContent-Disposition: attachment;\n filename*0*=UTF-8''r%C3%A9;\n"
         " filename*1*=sum%C3%A9.pdf\nContent-Transfer-Encoding: base64\n\nJVBERg==\n--m--\n",
         "s",
         "a@b.test",
         "b.test",
         {"text/plain", "", "see attached"},
         {},
         {"application/pdf", "r\xc3\xa9sum\xc3\xa9.pdf", "%PDF"},
         {},
         {}},
        {"a line that begins like the boundary and is not it",
         "From: a@b.test\nSubject: s\nContent-Type: multipart/mixed; boundary=b1\n\n"
         "--b1\nContent-Type: text/plain\n\nbefore\n--b10 is text\nhttp://after.test/\n--b1--\n",
         "s",
         "a@b.test",
         "b.test",
         {"text/plain", "", "before\n--b10 is text\nhttp://after.test/"},
         {},
         {},
         {"http://after.test/"},
         {}},
        {"nested multiparts: the first text, image and attachment at any depth, names in either header",
         "FROM: \"x@evil.test\" <u@Good.TEST>\nsubject: one\n two\nContent-Type: multipart/mixed; boundary=l1\n\n"
         "--l1\nContent-Type: multipart/related; boundary=l2\n\n"
         "--l2\nContent-Type: multipart/alternative; boundary=l3\n\n"
         "--l3\nContent-Type: TEXT/PLAIN\n\nfirst http://one.test/\n"
         "--l3\nContent-Type: text/plain\n\nsecond http://two.test/\n--l3--\n"
         "--l2\nContent-Type: image/PNG; name=\"logo.png\"\nContent-Transfer-Encoding: base64\n\naW1n\n--l2--\n"
         "--l1\nContent-Type: application/zip; name=\"a.zip\"\nContent-Disposition: attachment\n\nPK\n"
         "--l1\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=b.pdf\n\nPDF\n--l1--\n",
         "one two",
         "\"x@evil.test\" <u@Good.TEST>",
         "good.test",
         {"text/plain", "", "first http://one.test/"},
         {"image/png", "logo.png", "img"},
         {"application/zip", "a.zip", "PK"},
         {"http://one.test/", "http://two.test/"},
         {}},
        {"HTML alone: its HTML is the text, the URLs of its href and src",
         "From: a@b.test\nSubject: s\nContent-Type: text/html; charset=iso-8859-1\n"
         "Content-Transfer-Encoding: quoted-printable\n\n"
         "<p>caf=E9 <a HREF=3D'http://h.test/?a=3D1&amp;b=3D2'>x</a> <a href=3D\"mailto:m@x.test\">m</a>"
         " <img src=3D\"cid:logo\"><img src=3Dhttps://i.test/i.png> http://not-a-link.test/</p>",
         "s",
         "a@b.test",
         "b.test",
         {"text/html", "",
          "<p>caf\xc3\xa9 <a HREF='http://h.test/?a=1&amp;b=2'>x</a> <a href=\"mailto:m@x.test\">m</a>"
          " <img src=\"cid:logo\"><img src=https://i.test/i.png> http://not-a-link.test/</p>"},
         {},
         {},
         {"http://h.test/?a=1&b=2", "https://i.test/i.png"},
         {}},
        {"a text in ISO-8859-1 and quoted-printable, a sentence's full stop after its URL",
         "From: a@b.test\nSubject: s\nContent-Type: text/plain; charset=ISO-8859-1\n"
         "Content-Transfer-Encoding: quoted-printable\n\nna=EFve: https://n.test/x=\n_y.\n",
         "s",
         "a@b.test",
         "b.test",
         {"text/plain", "", "na\xc3\xafve: https://n.test/x_y.\n"},
         {},
         {},
         {"https://n.test/x_y"},
         {}},
        {"what goes wrong is a note: an unknown charset, broken base64, no closing boundary",
         "From: a@b.test\nSubject: s\nContent-Type: multipart/mixed; boundary=m\n\n"
         "--m\nContent-Type: text/plain; charset=x-no-such-charset\n\nhello\n"
         "--m\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lG*\n",
         "s",
         "a@b.test",
         "b.test",
         {"text/plain", "", "hello"},
         {"image/gif", "", "GIF"},
         {},
         {},
         {"closing boundary is missing", "part 1 (text/plain): unknown charset \"x-no-such-charset\"",
          "part 2 (image/gif): broken base64"}},
        {"no message at all", "", "", "", "", {}, {}, {}, {}, {"not a mail message"}},
    };
}

}  // namespace mail_test
