// The command-line host, run as a person or a CI script runs it: against the
// freshly built module in check mode (plain, with the level filter, misuse and
// every injected fault), on files of the user's own, and against modules that
// cannot be used or that alter their lines in ways only --check sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

// Runs the tool on the real module with default options. Tests that need standard input or another
// module call RunToolOn themselves.
ToolRun Host(std::vector<std::string> arguments) { return RunToolOn(RealModule(), std::move(arguments)); }

TEST(HeurapHostTest, CheckModePassesOnTheBuiltModule) {
    // The levels matter because a line above the host's level is declined rather than written, and
    // the check has to accept both forms. Misuse adds calls that fail on purpose, which must not
    // count as differences either.
    const std::vector<std::vector<std::string>> cases = {{"--check"},
                                                         {"--check", "--level", "700"},
                                                         {"--check", "--level", "0"},
                                                         {"--check", "--misuse"},
                                                         {"--check", "--misuse", "--level", "300"}};
    for (const std::vector<std::string>& arguments : cases) {
        // The last argument differs from case to case, so it is enough to tell them apart in a
        // failure message.
        const std::string what = arguments.back();
        const ToolRun run = Host(arguments);
        EXPECT_EQ(run.status, 0) << what << "\n" << run.err << run.out;
        EXPECT_EQ(run.err, "") << what;
        EXPECT_NE(run.out.find("check passed"), std::string::npos) << what << "\n" << run.out;
        // Looked for separately, so that a run which prints a difference and still claims to have
        // passed is caught.
        EXPECT_EQ(run.out.find("DIFFERENCE"), std::string::npos) << what << "\n" << run.out;
    }
}

TEST(HeurapHostTest, ShowsEachLineWithLevelSizesAndVisibleTab) {
    const ToolRun full = Host({});
    ASSERT_EQ(full.status, 0) << full.err;
    // The 94 bytes count the tab as one: 21 for anti_phishing_service, 1 for the tab and 72 for
    // the rest. The output shows the tab as a backslash and a t, which is why the literal has a
    // doubled backslash.
    EXPECT_NE(
        full.out.find("trace [700] sizes asked 534, 94 bytes: \"anti_phishing_service\\tCreateAntiPhishingService "
                      "creating anti-phishing service fake instance..\""),
        std::string::npos)
        << full.out;
    EXPECT_NE(full.out.find("\"anti_phishing_service\\theurap.fk.http: AppendHtml (fake)\""), std::string::npos);
    EXPECT_NE(full.out.find("\"anti_phishing_service\\theurap.fk.mailAddUrl (fake)\""), std::string::npos);
    // An exact count for the whole road: a change that adds or removes a level-800 line has to
    // change this number and the count of declined lines below together.
    EXPECT_EQ(CountOf(full.out, "trace [800]"), 11);
    EXPECT_NE(full.out.find("HeuristicVerdictInfo after:  01 ab ab"), std::string::npos);

    const ToolRun quiet_sessions = Host({"--level", "700"});
    ASSERT_EQ(quiet_sessions.status, 0) << quiet_sessions.err;
    // The word after the level tells the two outcomes apart: "sizes" marks a line that was
    // written, "declined by the host" one that was not. With the host at 700, all 11 level-800
    // lines move from the first kind to the second, while the level-700 line is still written.
    EXPECT_EQ(CountOf(quiet_sessions.out, "trace [800] sizes"), 0);
    EXPECT_EQ(CountOf(quiet_sessions.out, "trace [800] declined by the host"), 11);
    EXPECT_EQ(CountOf(quiet_sessions.out, "trace [700] sizes"), 1);
}

TEST(HeurapHostTest, MisuseShowsUnexpectedAndTheCheckLine) {
    const ToolRun run = Host({"--misuse"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The three misused calls fail with this result and the run still exits 0, because these
    // failures are expected.
    EXPECT_EQ(CountOf(run.out, "-> 0x80000040 (Unexpected)"), 3) << run.out;
    // Three different numbers show three separate check lines, which a single line repeated three
    // times would not satisfy.
    for (const char* line : {"(67) \"", "(68) \"", "(69) \""}) {
        EXPECT_NE(run.out.find(std::string("anti_phishing_service_factory_impl") + line), std::string::npos) << line;
    }
}

TEST(HeurapHostTest, EveryInjectedFaultKeepsTheRoadBalanced) {
    // How many lookups and allocations the whole road makes.
    const ToolRun verbose = Host({"--verbose"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    // The number of lookups is measured instead of written down, so the loop below follows the
    // road when it grows.
    const int lookups = CountOf(verbose.out, "host lookup ");
    // Guards against a change in the wording of the verbose output: a count of zero would leave
    // the loop with almost nothing to test.
    ASSERT_GT(lookups, 0);
    bool saw_error_line = false;
    // Runs one step past the measured count, with both options at each step: for 5 lookups that
    // makes 6 steps and 12 runs of the tool.
    for (int k = 1; k <= lookups + 1; ++k) {
        for (const char* option : {"--fail-lookup", "--fail-lookups-from"}) {
            const ToolRun run = Host({"--check", "--misuse", option, std::to_string(k)});
            EXPECT_EQ(run.status, 0) << option << " " << k << "\n" << run.err;
            // Gathered over all runs, because not every failed lookup has to produce an error
            // line; one is enough.
            saw_error_line = saw_error_line || run.out.find("trace [300]") != std::string::npos;
        }
    }
    EXPECT_TRUE(saw_error_line) << "no failed lookup produced a level-300 line";
    // A fault beyond the road is said to have had no effect.
    const ToolRun beyond = Host({"--fail-alloc", "1000", "--fail-lookup", "1000"});
    // Without --check, and with both faults out of reach, the road runs to its end and the run
    // succeeds.
    EXPECT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_NE(beyond.out.find("host allocation 1000 was never reached: the road made "), std::string::npos)
        << beyond.out;
    // The count in the message must equal the one measured above. The two runs are comparable
    // because both go without --misuse.
    EXPECT_NE(beyond.out.find("service lookup 1000 was never reached: the road made " + std::to_string(lookups) +
                              " service lookups"),
              std::string::npos)
        << beyond.out;
    // The number of allocations is not known beforehand, so the loop has no end condition: it
    // fails allocation 1, then 2 and so on, and leaves through the break once a run shows no
    // failure.
    for (int n = 1;; ++n) {
        // Bounds the search: if n = 63 still shows a failure, n becomes 64 and the test fails here
        // instead of running on. A road with more allocations than that needs a higher bound.
        ASSERT_LT(n, 64) << "the road never completed without an allocation failure";
        const ToolRun run = Host({"--check", "--fail-alloc", std::to_string(n)});
        // A failed allocation is the host's doing, so the run succeeds as long as the module copes
        // with it in balance.
        EXPECT_EQ(run.status, 0) << "--fail-alloc " << n << "\n" << run.err;
        if (n == 1) {
            // The first allocation is the service factory's: the road stops
            // there, and says so rather than that it completed.
            EXPECT_NE(run.out.find("-> 0x80000041 (Out of memory)"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("road stopped at CreateInstance: 0x80000041 (Out of memory), as injected"),
                      std::string::npos)
                << run.out;
            // A stopped road must not also claim to be complete.
            EXPECT_EQ(run.out.find("road complete"), std::string::npos) << run.out;
        }
        // This relies on an injected failure showing up as a result in the output; the first run
        // without one is taken as the end of the road.
        if (run.out.find("-> 0x80000041") == std::string::npos) break;  // nothing failed any more
    }
}

TEST(HeurapHostTest, TheHostsOtherFaultsKeepTheCheck) {
    struct Case {
        std::vector<std::string> fault;
        bool heap;  // fails the process heap, which the sanitizers own
    };
    // Each fault must leave the check passing: the expected lines have to take the fault into
    // account, not just the undisturbed road. --no-level-answer and --null-lookup appear twice to
    // try the fault under another level or at another lookup.
    const Case cases[] = {
        {{"--refuse-enlargements"}, false}, {{"--fail-prepare", "0x80000041"}, false},
        {{"--no-level-answer"}, false},     {{"--no-level-answer", "--level", "700"}, false},
        {{"--null-lookup", "1"}, false},    {{"--null-lookup", "3"}, false},
        {{"--fail-heap", "1"}, true},       {{"--fail-heap", "5"}, true},
    };
    for (const Case& c : cases) {
        // Leaves out only the heap cases; GTEST_SKIP would drop the other faults along with them.
        if (c.heap && UnderSanitizer()) continue;
        std::vector<std::string> arguments = c.fault;
        arguments.push_back("--check");
        const ToolRun run = Host(arguments);
        EXPECT_EQ(run.status, 0) << c.fault[0] << "\n" << run.err;
        EXPECT_NE(run.out.find("check passed"), std::string::npos) << c.fault[0] << "\n" << run.out;
    }
    // A fault beyond the road is said to have had no effect.
    const ToolRun beyond = Host({"--check", "--null-lookup", "1000"});
    EXPECT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_NE(beyond.out.find("service lookup 1000 was never reached"), std::string::npos) << beyond.out;
    if (!UnderSanitizer()) {
        const ToolRun heap = Host({"--check", "--fail-heap", "100000"});
        EXPECT_EQ(heap.status, 0) << heap.err;
        EXPECT_NE(heap.out.find("process-heap allocation 100000 was never reached"), std::string::npos) << heap.out;
    }
}

TEST(HeurapHostTest, RunsOnFilesOfTheUsersOwn) {
    const ScratchDir dir;
    // The page is 60 bytes long, the number expected in the AppendHtml line below; editing the
    // markup means changing both.
    const std::string page = dir.Write("page.html", "<html><body><form><input type=password></form></body></html>");
    // This message uses CRLF line ends and the nested one below uses bare LF, so both forms are
    // read.
    const std::string message =
        dir.Write("plain.eml", "From: someone@Example.TEST\r\nSubject: hello\r\n\r\nno link in here\r\n");
    const ToolRun run = Host({"--check", "--page", page, "--message", message});
    EXPECT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("AppendHtml(60 bytes of HTML)"), std::string::npos) << run.out;
    // The message has neither image nor link. The road still makes the calls, with null in their
    // place, so that they are exercised for any message.
    EXPECT_NE(run.out.find("AddImage(null)"), std::string::npos);
    EXPECT_NE(run.out.find("AddUrl(null, info)"), std::string::npos);
    EXPECT_NE(run.out.find("SetMessageSubject(\"hello\")"), std::string::npos);
    // The domain is taken from the sender's address and lowercased: Example.TEST becomes
    // example.test.
    EXPECT_NE(run.out.find("GetDKIMIsWhiteDomain(\"example.test\""), std::string::npos);

    // Parts nested in an alternative, headers in any case, a name given only
    // in the content type, a folded subject.
    const std::string nested =
        dir.Write("nested.eml",
                  "FROM: <a@b.test>\nsubject: one\n two\nContent-Type: multipart/mixed; boundary=outer\n\n"
                  "--outer\nContent-Type: multipart/alternative; boundary=\"inner\"\n\n"
                  "--inner\nContent-Type: text/html\n\n<p>html</p>\n"
                  "--inner\nContent-Type: TEXT/PLAIN\n\nsee https://x.test/a?b=1 now\n--inner--\n"
                  "--outer\nContent-Type: application/zip; name=\"a.zip\"\nContent-Disposition: attachment\n\nPK\n"
                  "--outer--\n");
    const ToolRun parts = Host({"--check", "--message", nested});
    EXPECT_EQ(parts.status, 0) << parts.err << parts.out;
    // 28 bytes is "see " (4), the link (20) and " now" (4). The line break before the next
    // boundary belongs to the boundary and is not counted.
    EXPECT_NE(parts.out.find("AddText(io of the text, 28 bytes)"), std::string::npos) << parts.out;
    EXPECT_NE(parts.out.find("AddAttachment(\"a.zip\", \"application/zip\", io)"), std::string::npos);
    // The link is found in the plain text and ends at the blank, with its query kept.
    EXPECT_NE(parts.out.find("AddUrl(\"https://x.test/a?b=1\", info)"), std::string::npos);
    // Unfolding joins "one" and the continuation line " two" with a single blank.
    EXPECT_NE(parts.out.find("SetMessageSubject(\"one two\")"), std::string::npos);

    // The page from standard input, read whole.
    const std::string html = "<html><body>from a pipe</body></html>";
    ToolRunOptions piped;
    // Host() cannot supply standard input, so the piped runs fill in the options and call
    // RunToolOn directly.
    piped.input = html;
    const ToolRun from_input = RunToolOn(RealModule(), {"--check", "--page", "-"}, piped);
    EXPECT_EQ(from_input.status, 0) << from_input.err;
    EXPECT_NE(from_input.out.find("AppendHtml(" + std::to_string(html.size()) + " bytes of HTML)"), std::string::npos)
        << from_input.out;
    ToolRunOptions mail_piped;
    mail_piped.input = "From: a@b.test\nSubject: piped\n\nhello\n";
    const ToolRun mail_from_input = RunToolOn(RealModule(), {"--check", "--message", "-"}, mail_piped);
    EXPECT_EQ(mail_from_input.status, 0) << mail_from_input.err;
    EXPECT_NE(mail_from_input.out.find("SetMessageSubject(\"piped\")"), std::string::npos) << mail_from_input.out;
}

TEST(HeurapHostTest, HelpNamesEveryOption) {
    const ToolRun help = Host({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The list is kept by hand: a new option is covered only after it has been added here.
    for (const char* option : {"--module",       "--level",
                               "--page",         "--message",
                               "--samples",      "--fail-alloc",
                               "--fail-lookup",  "--fail-lookups-from",
                               "--fail-heap",    "--refuse-enlargements",
                               "--fail-prepare", "--no-level-answer",
                               "--null-lookup",  "--misuse",
                               "--check",        "--no-check",
                               "--shuffle",      "--seed",
                               "--core",         "--quiet",
                               "--verbose",      "--format",
                               "--trace-file",   "--trace-only",
                               "--report",       "--sweep",
                               "--timeout",      "--no-fork",
                               "--repeat",       "--threads",
                               "--max-input",    "--version",
                               "--help"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST(HeurapHostTest, ReportsAModuleThatCannotBeUsedInOneLine) {
    struct Case {
        std::string module;
        int status;         // a file that is not there is a bad input; one without the entries a bad module
        std::string error;  // the one line on standard error
    };
    const std::string no_entry = BrokenModule("no_entry");
    // Status 2 stands for an input the tool cannot use and 1 for a module at fault. "/" exists but
    // is a directory, which separates "not a regular file" from a missing path.
    const Case cases[] = {
        {"/nonexistent/libheurap_fake.so", 2,
         "heurap-host: cannot read the module /nonexistent/libheurap_fake.so: No such file or directory\n"},
        {"/", 2, "heurap-host: cannot read the module /: not a regular file\n"},
        {no_entry, 1, "heurap-host: module " + no_entry + " has no entry oruGetObjectFactory\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunToolOn(c.module, {});
        EXPECT_EQ(run.status, c.status) << c.module;
        // The whole text is compared, final newline included, so a second line or another wording
        // fails. For the module without entries this also fixes which of the two is reported.
        EXPECT_EQ(run.err, c.error);
    }
}

TEST(HeurapHostTest, FindsAModuleThatBreaksItsEntriesOrFactory) {
    struct Case {
        const char* fault;
        std::vector<std::string> arguments;
        const char* reason;  // what the one line on standard error says
    };
    // Each fault is a different break of the contract: success reported without an object, objects
    // still alive at the end, and a factory that refuses to create. The cases with --no-check show
    // that these are found even when trace lines are not compared.
    const Case cases[] = {
        {"no_object",
         {"--no-check"},
         "oruGetObjectFactory(locator, 0xd0ffbc1e, &factory) returned 0x00000000 (No error) without its object"},
        {"keeps_live_object", {}, "oruCanUnloadModule() returned 0x00000001 (False)"},
        // Without the comparisons the end still shows it.
        {"keeps_live_object",
         {"--no-check"},
         "oruCanUnloadModule() returned 0x00000001 (False): the module keeps live objects"},
        {"not_implemented",
         {},
         "CreateInstance(IAntiPhishingServiceFactory) returned 0x80000043 (Not implemented), expected 0x00000000"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunToolOn(BrokenModule(c.fault), c.arguments);
        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.out;
        const std::vector<std::string> errors = run.ErrorLines();
        // A module's fault is reported once, even when the road could show several consequences of
        // it.
        ASSERT_EQ(errors.size(), 1u) << c.fault << ": " << run.err;
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << c.fault << ": " << errors[0];
    }
}

TEST(HeurapHostTest, TheDefaultRunFindsSizesAndLevelsThatDiffer) {
    struct Case {
        const char* fault;
        std::vector<std::string> arguments;
        std::vector<const char*> reasons;  // what the one line on standard error says
    };
    // The strings are fragments of the differing line: wrong_line writes "(fake(" where the real
    // module writes "(fake)". In the last case the line has to show both levels, the one received
    // and the one expected.
    const Case cases[] = {
        {"wrong_line", {}, {"AppendHtml", "\"anti_phishing_service\\theurap.fk.http: AppendHtml (fake("}},
        {"enlarges_line", {}, {"AppendHtml", "534, 63"}},
        // The host declines both levels, so only the level of PrepareMsg shows it.
        {"wrong_level", {"--level", "700"}, {"AppendHtml", "[900]", "[800]"}},
    };
    for (const Case& c : cases) {
        // A copy, because the second run below adds --no-check to the same arguments.
        std::vector<std::string> arguments = c.arguments;
        // --check is not passed here: the comparisons have to be on by default.
        const ToolRun checked = RunToolOn(BrokenModule(c.fault), arguments);
        EXPECT_EQ(checked.status, 1) << c.fault << "\n" << checked.out;
        const std::vector<std::string> errors = checked.ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << c.fault << ": " << checked.err;
        // All fragments must be in the same single line, so that it names the call together with
        // what differed.
        for (const char* reason : c.reasons) {
            EXPECT_NE(errors[0].find(reason), std::string::npos) << c.fault << ": " << errors[0];
        }
        // A module that writes other lines on purpose runs through without the comparisons.
        arguments.push_back("--no-check");
        // The same module with the same arguments now succeeds, which proves that the failure
        // above came from the comparisons alone and not from a broken road.
        const ToolRun plain = RunToolOn(BrokenModule(c.fault), arguments);
        EXPECT_EQ(plain.status, 0) << c.fault << ": --no-check compares no lines\n" << plain.err;
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
