// The command-line host on real mail: the road passes the check on every
// sample and every message of the reader's table, shows what it read, and
// reads a large deeply nested message within a memory cap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/mail/mail_cases.h"
#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tool_process.h"

namespace {

using heurap::tool_test::RealModule;
using heurap::tool_test::RunToolOn;
using heurap::tool_test::ScratchDir;
using heurap::tool_test::ToolRun;
using heurap::tool_test::ToolRunOptions;
using heurap::tool_test::UnderSanitizer;

TEST(MailHostTest, TheRoadPassesOnEveryMessage) {
    const ScratchDir dir;
    std::vector<std::string> files;
    for (const char* sample : {"message.eml", "encoded_subject.eml", "base64_text.eml", "rfc2231_attachment.eml"}) {
        files.push_back(std::string(HEURAP_SOURCE_DIR "/samples/") + sample);
    }
    int index = 0;
    for (const mail_test::MailCase& c : mail_test::MailCases()) {
        files.push_back(dir.Write("case" + std::to_string(++index) + ".eml", c.bytes));
    }
    for (const std::string& file : files) {
        const ToolRun run = RunToolOn(RealModule(), {"--check", "--message", file});
        EXPECT_EQ(run.status, 0) << file << "\n" << run.err << run.out;
        EXPECT_NE(run.out.find("check passed"), std::string::npos) << file;
    }
}

// The samples' decoded pieces reach the session's calls, and every URL
// and note is shown with the message.
TEST(MailHostTest, TheSamplesReachTheSessionDecoded) {
    struct Sample {
        const char* file;
        std::vector<std::string> shown;
    };
    const Sample samples[] = {
        {"encoded_subject.eml",
         {"SetMessageSubject(\"Caf\\xc3\\xa9 account\")",
          "SetObjectOrigin(\"\\xc3\\x89lodie <elodie@example-verify.test>\")",
          "AddUrl(\"https://cafe.example-verify.test/reset?id=7\", info)"}},
        {"base64_text.eml",
         {"AddText(io of the text, 65 bytes)", "AddUrl(\"http://login.example-verify.test/confirm?id=4f2a9c\", info)",
          "message url \"https://login.example-verify.test/confirm?id=4f2a9c&step=2\""}},
        {"rfc2231_attachment.eml",
         {"AddAttachment(\"r\\xc3\\xa9sum\\xc3\\xa9.pdf\", \"application/pdf\", io)",
          "AddUrl(\"http://pay.example-verify.test/invoice\", info)"}},
    };
    for (const Sample& sample : samples) {
        const ToolRun run =
            RunToolOn(RealModule(), {"--check", "--message", std::string(HEURAP_SOURCE_DIR "/samples/") + sample.file});
        EXPECT_EQ(run.status, 0) << run.err;
        for (const std::string& line : sample.shown) {
            EXPECT_NE(run.out.find(line), std::string::npos) << sample.file << ": " << line << "\n" << run.out;
        }
    }
    const ScratchDir dir;
    const ToolRun broken =
        RunToolOn(RealModule(), {"--check", "--message", dir.Write("broken.eml", mail_test::MailCases()[7].bytes)});
    EXPECT_EQ(broken.status, 0) << broken.err;
    EXPECT_NE(broken.out.find("message note: part 2 (image/gif): broken base64"), std::string::npos) << broken.out;
}

// 60 MiB of text inside eight nested multiparts, under the default input
// limit: read once, without a copy per level, it fits in 512 MB of address
// space, the module's road included; and so does a run of eight threads,
// whose roads share the one message rather than holding a copy each.
TEST(MailHostTest, ALargeNestedMessageFitsInAMemoryCap) {
    if (UnderSanitizer()) GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any cap allows";
    std::string message = "From: a@b.test\nSubject: large\n";
    for (int level = 0; level < 8; ++level) {
        const std::string boundary = "level" + std::to_string(level);
        message += "Content-Type: multipart/mixed; boundary=" + boundary + "\n\n--" + boundary + "\n";
    }
    message += "Content-Type: text/plain\n\n";
    const std::string line(75, 'x');
    const std::size_t text_size = 60u * 1024 * 1024;
    message.reserve(message.size() + text_size + 1024);
    while (message.size() < text_size) message += line + "\n";
    message += "http://end.test/\n";
    for (int level = 7; level >= 0; --level) message += "--level" + std::to_string(level) + "--\n";

    const ScratchDir dir;
    const std::string path = dir.Write("large.eml", message);
    message = std::string();
    ToolRunOptions capped;
    capped.address_space = 512u * 1024 * 1024;
    const ToolRun run = RunToolOn(RealModule(), {"--check", "--quiet", "--message", path}, capped);
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("check passed"), std::string::npos) << run.out;
    // Each thread's own malloc arena would reserve address space of its own
    // (64 MiB on glibc, as the scheduling falls): with one arena the cap
    // measures the roads' inputs, not the allocator's reservations.
    ToolRunOptions one_arena = capped;
    one_arena.environment.push_back("MALLOC_ARENA_MAX=1");
    const ToolRun threads = RunToolOn(RealModule(), {"--quiet", "--threads", "8", "--message", path}, one_arena);
    EXPECT_EQ(threads.status, 0) << threads.err << threads.out;
    EXPECT_NE(threads.out.find("8 threads of 1 rounds: every call"), std::string::npos) << threads.out;
}

}  // namespace
