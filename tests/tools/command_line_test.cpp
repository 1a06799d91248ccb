// The host refuses what it cannot use - a bad command line, a FIFO, a device,
// a directory, a file too large, memory it cannot get - with exit status 2
// or 3 and exactly one line on standard error naming the option or file, and
// never as a misbehaving module.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

// Expects the tool's own refusal: `status`, one line on standard error that
// names each of `names`, nothing of the module's road on standard output.
void ExpectRefusal(const ToolRun& run, int status, const std::vector<std::string>& names, const std::string& what) {
    // An ASSERT in a helper returns only from the helper, so a failed case does not stop the
    // calling test and its loop goes on with the next command line.
    ASSERT_FALSE(run.killed_by_watchdog) << what << ": the tool did not return";
    EXPECT_EQ(run.status, status) << what << "\n" << run.err;
    const std::vector<std::string> errors = run.ErrorLines();
    // Must stay an ASSERT: with no line at all, back() on the empty text and errors[0] below would
    // be undefined.
    ASSERT_EQ(errors.size(), 1u) << what << ": one line\n" << run.err;
    EXPECT_EQ(run.err.back(), '\n') << what;
    for (const std::string& name : names) {
        EXPECT_NE(errors[0].find(name), std::string::npos) << what << ": the line names " << name << "\n" << errors[0];
    }
    // The one line has to explain the refusal itself; sending the user to the help text instead
    // counts as a failure.
    EXPECT_EQ(errors[0].find("see --help"), std::string::npos) << what << ": " << errors[0];
    EXPECT_EQ(run.out.find("CreateAntiPhishingService"), std::string::npos) << what << ": the road ran\n" << run.out;
}

// One refused command line. Each entry of `names` is looked up separately as a substring of the
// line, so their order does not matter.
struct BadLine {
    std::vector<std::string> arguments;
    std::vector<std::string> names;  // what the one line names
};

TEST(CommandLineTest, EveryBadCommandLineIsOneLineAndExit2) {
    const ScratchDir dir;
    // `page` really exists, so the case that passes it after "--" can only be refused as a stray
    // argument. `missing` is a path that this test never writes.
    const std::string page = dir.Write("page.html", "<html></html>");
    const std::string missing = dir.PathOf("missing.html");
    // Several numbers are ones the C conversion functions would let through: strtoull skips the
    // blank in " 7", accepts a sign such as the one after the prefix in "0x-1", and clamps
    // 99999999999999999999, which is above the 64-bit maximum 18446744073709551615, instead of
    // stopping. Each has to be refused by name.
    const BadLine cases[] = {
        {{"--bogus"}, {"--bogus"}},
        {{"-z"}, {"-z"}},
        {{"--level"}, {"--level"}},
        {{"--level", "high"}, {"--level", "high"}},
        {{"--level=high"}, {"--level", "high"}},
        {{"--level", "0x"}, {"--level"}},
        {{"--level", "0x-1"}, {"--level"}},
        {{"--level", " 7"}, {"--level"}},
        {{"--level", "99999999999999999999"}, {"--level"}},
        {{"--fail-alloc", "0"}, {"--fail-alloc"}},
        {{"--fail-alloc", "-1"}, {"--fail-alloc"}},
        {{"--fail-lookup", "2:5"}, {"--fail-lookup"}},
        {{"--fail-heap", "many"}, {"--fail-heap"}},
        {{"--fail-prepare", "soon"}, {"--fail-prepare"}},
        {{"--null-lookup", "0"}, {"--null-lookup"}},
        {{"--timeout", "never"}, {"--timeout"}},
        {{"--timeout"}, {"--timeout"}},
        {{"--repeat", "0"}, {"--repeat"}},
        {{"--threads", "x"}, {"--threads"}},
        {{"--max-input", "10X"}, {"--max-input", "10X"}},
        {{"--max-input", "M"}, {"--max-input"}},
        {{"--max-input", "-5"}, {"--max-input"}},
        {{"--format", "bogus"}, {"--format", "bogus"}},
        {{"--format"}, {"--format"}},
        {{"--report", "xml:out.xml"}, {"--report", "xml:out.xml"}},
        {{"--report", "tap"}, {"--report", "FORMAT:FILE"}},
        {{"--report", "junit:"}, {"--report", "file name"}},
        {{"--sweep", "bogus"}, {"--sweep", "bogus"}},
        {{"stray"}, {"stray"}},
        {{"--check", "stray"}, {"stray"}},
        {{"--", page}, {page}},
        {{"--", "--check"}, {"--check"}},
        {{"--page", missing}, {missing, "No such file or directory"}},
        {{"--message", missing}, {missing, "No such file or directory"}},
        {{"--page", dir.Path()}, {dir.Path()}},
        {{"--page", "/dev/null"}, {"/dev/null"}},
        {{"--page", "/dev/zero"}, {"/dev/zero"}},
        {{"--samples", missing}, {missing}},
    };
    for (const BadLine& c : cases) {
        // Every argument is quoted so that blanks stay visible in a failure message: '--level' '
        // 7'.
        std::string what;
        for (const std::string& argument : c.arguments) what += "'" + argument + "' ";
        ToolRunOptions options;
        // /dev/zero never ends, so a tool that started to read it would not come back by itself;
        // the watchdog turns that into a failed case.
        options.watchdog_seconds = 20;
        ExpectRefusal(RunToolOn(RealModule(), c.arguments, options), 2, c.names, what);
    }
}

TEST(CommandLineTest, AFifoIsRefusedWithoutWaitingForAWriter) {
    const ScratchDir dir;
    const std::string fifo = dir.PathOf("page.fifo");
    // Nothing ever opens the writing end. A plain blocking open for reading would wait for a
    // writer, so the tool has to recognise the FIFO without such an open.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ToolRunOptions options;
    options.watchdog_seconds = 20;
    ExpectRefusal(RunToolOn(RealModule(), {"--page", fifo}, options), 2, {fifo}, "a FIFO as the page");
    ExpectRefusal(RunToolOn(RealModule(), {"--message", fifo}, options), 2, {fifo}, "a FIFO as the message");
}

TEST(CommandLineTest, AnInputAboveTheLimitIsRefusedNotTruncated) {
    const ScratchDir dir;
    // 2048 bytes are twice the 1K limit and exactly the 2K limit, so the same file serves for the
    // refusal and for the accepted run below.
    const std::string page = dir.Write("page.html", std::string(2048, 'a'));
    ExpectRefusal(RunToolOn(RealModule(), {"--max-input", "1K", "--page", page}), 2, {page}, "2048 bytes, limit 1K");
    ToolRunOptions piped;
    piped.input = std::string(2048, 'a');
    // Standard input has no file name to report, hence the empty list: the status, the single line
    // and the absent road are still checked.
    ExpectRefusal(RunToolOn(RealModule(), {"--max-input", "1K", "--page", "-"}, piped), 2, {}, "stdin above 1K");
    // At the limit it is read whole.
    const ToolRun at_limit = RunToolOn(RealModule(), {"--check", "--max-input", "2K", "--page", page});
    EXPECT_EQ(at_limit.status, 0) << at_limit.err;
    // The size in the road's output proves that the limit is inclusive and that no byte was
    // dropped.
    EXPECT_NE(at_limit.out.find("AppendHtml(2048 bytes of HTML)"), std::string::npos) << at_limit.out;
}

TEST(CommandLineTest, RunningOutOfMemoryIsTheToolsOwnFailure) {
    if (UnderSanitizer()) GTEST_SKIP() << "a sanitizer's shadow memory needs more address space than any cap allows";
    const ScratchDir dir;
    // A page far larger than the cap, as a sparse file: nothing written to disk.
    const std::string page = dir.PathOf("large.html");
    const int fd = open(page.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 512 MiB lies between the two limits: below --max-input 1G, so the size check lets the page
    // pass, and above the 256 MiB address space, so it cannot be held in memory.
    constexpr off_t kPageSize = 512 << 20;
    ASSERT_EQ(ftruncate(fd, kPageSize), 0);
    close(fd);
    ToolRunOptions capped;
    capped.address_space = rlim_t(256) << 20;
    capped.watchdog_seconds = 60;
    const ToolRun run = RunToolOn(RealModule(), {"--max-input", "1G", "--page", page}, capped);
    ASSERT_FALSE(run.killed_by_watchdog);
    // An uncaught std::bad_alloc would end in abort and show up here as a signal instead of an
    // exit status.
    EXPECT_EQ(run.signal, 0) << "the tool died of signal " << run.signal << "\n" << run.err;
    // Both statuses are accepted, since the failure may be reported as an unusable input or as the
    // tool's own; status 1, used for a misbehaving module, is not.
    EXPECT_TRUE(run.status == 2 || run.status == 3) << "exit " << run.status << "\n" << run.err;
    EXPECT_EQ(run.ErrorLines().size(), 1u) << run.err;
    EXPECT_EQ(run.err.find("during:"), std::string::npos) << "reported as the module's failure: " << run.err;
}

TEST(CommandLineTest, VersionIsThePackageVersion) {
    const ToolRun run = RunTool({"--version"});
    EXPECT_EQ(run.status, 0);
    // The version macro has to be a string literal, because it is joined to its neighbours at
    // compile time. The whole output is compared, so extra text fails too.
    EXPECT_EQ(run.out, "heurap-host " HEURAP_PROJECT_VERSION "\n");
    EXPECT_EQ(run.err, "");
}

TEST(CommandLineTest, LevelsAreDecimalUnless0x) {
    // All three spellings mean 700: read as octal, 0700 would give 448, and 0x2bc is 2*256 + 11*16
    // + 12.
    for (const std::vector<std::string>& level :
         {std::vector<std::string>{"--level", "0700"}, {"--level", "0x2bc"}, {"--level=700"}}) {
        std::vector<std::string> arguments = level;
        arguments.push_back("--check");
        const ToolRun run = RunToolOn(RealModule(), arguments);
        EXPECT_EQ(run.status, 0) << level[0] << "\n" << run.err;
        // The blank after 700 keeps a longer number such as 7000 from matching.
        EXPECT_NE(run.out.find("host trace level 700 "), std::string::npos) << level[0] << "\n" << run.out;
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
