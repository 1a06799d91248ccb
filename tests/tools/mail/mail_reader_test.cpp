// The command-line host's mail reader on messages as mail clients send them.
#include "tools/cli/mail/mail_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tools/mail/mail_cases.h"

namespace {

using heurap::host::MailMessage;
using heurap::host::MailPart;

// Checks the mail reader against the shared table, then against changed forms of the same
// messages. The first test compares each decoded field with the table, using this helper for the
// three parts; a part must be marked present exactly when the table gives it a type. The others
// compare the reader with itself, across line ends and on cut messages, where the table has no
// expected values.
void ExpectPiece(const MailPart& part, const mail_test::Piece& piece, const char* what) {
    EXPECT_EQ(part.present, !piece.type.empty()) << what;
    EXPECT_EQ(part.content_type, piece.type) << what;
    EXPECT_EQ(part.name, piece.name) << what;
    EXPECT_EQ(part.body, piece.body) << what;
}

TEST(MailReaderTest, GivesTheSessionTheDecodedPiecesOfEachMessage) {
    for (const mail_test::MailCase& c : mail_test::MailCases()) {
        SCOPED_TRACE(c.title);
        const MailMessage message = heurap::tool::ReadMailMessage(c.bytes);
        EXPECT_EQ(message.subject, c.subject);
        EXPECT_EQ(message.origin, c.origin);
        EXPECT_EQ(message.domain, c.domain);
        ExpectPiece(message.text, c.text, "text");
        ExpectPiece(message.image, c.image, "image");
        ExpectPiece(message.attachment, c.attachment, "attachment");
        EXPECT_EQ(message.urls, c.urls);
        // The single URL must be the first of the list, or empty when there is none.
        EXPECT_EQ(message.url, c.urls.empty() ? std::string() : c.urls.front());
        // Asserted rather than expected because the loop below indexes the reader's notes by the
        // table's count and would run past a shorter list.
        ASSERT_EQ(message.notes.size(), c.notes.size()) << ::testing::PrintToString(message.notes);
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            EXPECT_NE(message.notes[i].find(c.notes[i]), std::string::npos) << message.notes[i];
        }
    }
}

// The same message with LF and with CRLF line ends gives the same pieces,
// the text's line ends aside.
TEST(MailReaderTest, LineEndsDoNotChangeTheSelection) {
    for (const mail_test::MailCase& c : mail_test::MailCases()) {
        SCOPED_TRACE(c.title);
        std::string lf;
        // Removing CR first gives both forms one starting point; otherwise the CRLF case would
        // turn into CR CR LF below.
        for (char ch : c.bytes) {
            if (ch != '\r') lf += ch;
        }
        std::string crlf;
        for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        const MailMessage a = heurap::tool::ReadMailMessage(lf);
        const MailMessage b = heurap::tool::ReadMailMessage(crlf);
        EXPECT_EQ(a.subject, b.subject);
        EXPECT_EQ(a.origin, b.origin);
        EXPECT_EQ(a.urls, b.urls);
        EXPECT_EQ(a.attachment.name, b.attachment.name);
        EXPECT_EQ(a.image.body, b.image.body);
        // Only the CRLF reading is stripped, since the LF input has no CR to carry into its text.
        std::string text = b.text.body;
        std::string stripped;
        for (char ch : text) {
            if (ch != '\r') stripped += ch;
        }
        EXPECT_EQ(a.text.body, stripped);
    }
}

// A message cut anywhere is read within its bytes (the sanitizer builds
// see any read past them) and never fails.
TEST(MailReaderTest, ReadsEveryPrefixOfAMessageWithinItsBytes) {
    // The nested message, so cuts fall inside headers, boundaries and base64 at several depths.
    // The loop runs from the empty string to the whole message.
    const std::string whole = mail_test::MailCases()[4].bytes;
    for (std::size_t size = 0; size <= whole.size(); ++size) {
        const std::string prefix = whole.substr(0, size);
        const MailMessage message = heurap::tool::ReadMailMessage(prefix);
        EXPECT_EQ(message.url, message.urls.empty() ? std::string() : message.urls.front());
    }
}

}  // namespace
