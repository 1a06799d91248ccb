// The child that runs the module lives no longer than the run: SIGINT and
// SIGTERM end the run as "interrupted" with complete documents and exit
// 130/143, nothing of the run left behind; the run ends when the child ends
// even while a process the module started holds the pipe; the timeout counts
// one call, not the run; a crash says where; the tool's own failures and
// limits are the tool's; the small things of the command line hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tap_document.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

// Waits until every process of `session` has gone (killed processes take a
// moment to be reaped by whoever inherits them).
std::vector<int> LeftOfSession(int session) {
    std::vector<int> left = LiveProcessesOfSession(session);
    for (int i = 0; i < 100 && !left.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = LiveProcessesOfSession(session);
    }
    return left;
}

bool HaveProc() {
    struct stat info;
    return stat("/proc/self/stat", &info) == 0;
}

TEST(ChildLifeTest, SigtermAndSigintInterruptTheRunWithCompleteDocuments) {
    struct Case {
        int signal;
        int status;
        const char* format;
        std::vector<std::string> arguments;  // after --module
        bool real_module;                    // else the module that hangs in AppendHtml
    };
    const Case cases[] = {
        {SIGTERM, 143, "text", {"--timeout", "120"}, false},
        {SIGINT, 130, "tap", {"--timeout", "120"}, false},
        {SIGTERM, 143, "json", {"--threads", "8", "--repeat", "100000"}, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.format) + " " + std::to_string(c.signal);
        ToolRunOptions options;
        options.send_signal = c.signal;
        options.signal_delay_ms = 1500;
        options.own_session = true;
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--format", c.format});
        const ToolRun run =
            RunToolOn(c.real_module ? RealModule() : BrokenModule("hang_in_session"), arguments, options);
        ASSERT_FALSE(run.killed_by_watchdog) << what;
        ASSERT_TRUE(run.signal_sent) << what;
        EXPECT_EQ(run.status, c.status) << what << "\n" << run.err;
        EXPECT_NE(run.err.find(c.signal == SIGINT ? "interrupted by SIGINT" : "interrupted by SIGTERM"),
                  std::string::npos)
            << what << "\n"
            << run.err;
        if (std::string(c.format) == "json") {
            nlohmann::json document;
            ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << what << "\n" << run.out;
            EXPECT_EQ(document["outcome"].value("status", ""), "interrupted") << what;
        } else if (std::string(c.format) == "tap") {
            const TapDocument tap = ParseTap(run.out);
            EXPECT_EQ(tap.Malformation(), "") << what << "\n" << run.out;
            ASSERT_FALSE(tap.points.empty()) << what;
            EXPECT_FALSE(tap.points.back().ok) << what << ": the closing point is the outcome\n" << run.out;
        } else {
            EXPECT_NE(run.out.find("during: http_session.AppendHtml"), std::string::npos) << what << "\n" << run.out;
        }
        if (HaveProc()) {
            EXPECT_EQ(LeftOfSession(run.pid), std::vector<int>()) << what << ": processes left behind";
        }
    }
}

TEST(ChildLifeTest, TheRunEndsWithTheChildAndTakesTheModulesProcessesAlong) {
    ScratchDir scratch;
    const std::string pid_file = scratch.Path() + "/helper.pid";
    ToolRunOptions options;
    options.environment = {"HEURAP_HELPER_PID_FILE=" + pid_file};
    options.own_session = true;
    const auto started = std::chrono::steady_clock::now();
    const ToolRun run = RunToolOn(BrokenModule("forks_helper"), {"--timeout", "30"}, options);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(run.killed_by_watchdog);
    // The helper holds the pipe open, but the road was complete when the child ended.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(took, std::chrono::seconds(20)) << "the run waited for the helper";
    std::ifstream helper(pid_file);
    int helper_pid = 0;
    EXPECT_TRUE(static_cast<bool>(helper >> helper_pid)) << "the helper never started";
    if (HaveProc()) {
        EXPECT_EQ(LeftOfSession(run.pid), std::vector<int>()) << "the helper was left behind";
    }
}

TEST(ChildLifeTest, TheTimeoutBoundsOneCallNotTheRun) {
    // Hundreds of quick roads take longer than the timeout together; no call does.
    const ToolRun run = RunTool({"--repeat", UnderSanitizer() ? "300" : "1000", "--timeout", "1", "--quiet"});
    EXPECT_EQ(run.status, 0) << run.err;
    // So do the threads' roads, which send no event per call.
    const ToolRun threads =
        RunTool({"--threads", "4", "--repeat", UnderSanitizer() ? "200" : "1000", "--timeout", "1", "--quiet"});
    EXPECT_EQ(threads.status, 0) << threads.err;
    // A call that never returns is still a hang, named.
    const ToolRun hang = RunToolOn(BrokenModule("hang_in_session"), {"--timeout", "1", "--quiet"});
    EXPECT_EQ(hang.status, 1);
    EXPECT_NE(hang.err.find("no progress within 1 second (a hang) during: http_session.AppendHtml"), std::string::npos)
        << hang.err;
}

TEST(ChildLifeTest, AHangUnderThreadsNamesTheThreadAndItsCall) {
    // One thread's AppendHtml never returns; the other thread finishes its road.
    const std::regex named("during: the threads' session calls \\(thread [12]: http_session\\.AppendHtml\\)$");
    for (const char* format : {"text", "json"}) {
        const ToolRun run =
            RunToolOn(BrokenModule("hang_on_a_thread"), {"--threads", "2", "--timeout", "2", "--format", format});
        EXPECT_EQ(run.status, 1) << format << ": " << run.err;
        std::string outcome = run.err;
        if (std::string(format) == "json") {
            nlohmann::json document;
            ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << run.out;
            EXPECT_EQ(document["outcome"]["status"], "hung");
            outcome = document["outcome"]["text"].get<std::string>();
        } else {
            const std::vector<std::string> errors = run.ErrorLines();
            ASSERT_FALSE(errors.empty());
            outcome = errors[0];
        }
        EXPECT_TRUE(std::regex_search(outcome, named)) << format << ": " << outcome;
    }
}

TEST(ChildLifeTest, ACrashSaysItsAddressAndBacktraceInModuleAndOffset) {
    for (const char* format : {"text", "json"}) {
        const ToolRun run = RunToolOn(BrokenModule("crash_in_session"), {"--format", format});
        EXPECT_EQ(run.status, 1) << format;
        const std::vector<std::string> errors = run.ErrorLines();
        ASSERT_FALSE(errors.empty()) << format;
        EXPECT_NE(errors[0].find("signal 11 (a crash) during: http_session.AppendHtml, at address 0x0; backtrace: #0 "
                                 "libheurap_broken_crash_in_session.so+0x"),
                  std::string::npos)
            << format << ": " << errors[0];
        // The frames below the module's are the real module's and the host's.
        EXPECT_NE(errors[0].find("libheurap_fake.so+0x"), std::string::npos) << format << ": " << errors[0];
        if (std::string(format) == "json") {
            const nlohmann::json document = nlohmann::json::parse(run.out);
            EXPECT_NE(document["outcome"].value("text", "").find("at address 0x0; backtrace:"), std::string::npos);
        }
    }
}

TEST(ChildLifeTest, TheToolsOwnFailuresAndLimitsAreTheTools) {
    if (UnderSanitizer()) GTEST_SKIP() << "the sanitizers' shadow memory needs the address space";
    // Stacks too large for the address space: the worker threads cannot start.
    ToolRunOptions capped;
    capped.address_space = rlim_t(1) << 29;
    capped.stack = rlim_t(1) << 30;
    const ToolRun threads = RunTool({"--threads", "8", "--quiet"}, capped);
    EXPECT_EQ(threads.status, 3) << threads.err;
    EXPECT_NE(threads.err.find("the tool failed"), std::string::npos) << threads.err;
    // A small stack is enough for the tool, in the child and without it.
    for (const char* fork_mode : {"--quiet", "--no-fork"}) {
        ToolRunOptions small_stack;
        small_stack.stack = 72 * 1024;
        const ToolRun run = RunTool({"--quiet", fork_mode}, small_stack);
        EXPECT_EQ(run.status, 0) << fork_mode << ": " << run.err;
    }
    // A file-size limit on the trace file is a write error, not a death by SIGXFSZ.
    ScratchDir scratch;
    ToolRunOptions limited;
    limited.file_size = 400;  // less than the road's lines
    const ToolRun trace = RunTool({"--quiet", "--trace-file", scratch.Path() + "/trace.txt"}, limited);
    EXPECT_EQ(trace.signal, 0);
    EXPECT_EQ(trace.status, 3) << trace.err;
    EXPECT_NE(trace.err.find("cannot write the trace file"), std::string::npos) << trace.err;
}

TEST(ChildLifeTest, SmallThingsOfTheCommandLine) {
    // A module named without a slash is the file in the current directory.
    ToolRunOptions here;
    here.directory = std::string(BrokenModule("wrong_line")).substr(0, BrokenModule("wrong_line").rfind('/'));
    const ToolRun bare = RunTool({"--module", "libheurap_broken_wrong_line.so", "--quiet"}, here);
    EXPECT_EQ(bare.status, 1) << bare.err;
    EXPECT_NE(bare.err.find("AppendHtml (fake("), std::string::npos) << bare.err;

    struct Refused {
        std::vector<std::string> arguments;
        const char* named;  // in the one line on standard error
    };
    const Refused refused[] = {
        {{"--page", ""}, "--page needs a file name"},
        {{"--message", ""}, "--message needs a file name"},
        {{"--quiet", "--verbose"}, "--quiet and --verbose"},
        {{"--check", "--no-check"}, "--check and --no-check"},
        {{"--no-fork", "--timeout", "3"}, "--timeout cannot be combined with --no-fork"},
        {{"--seed", "3"}, "--seed needs --shuffle"},
        {{"--module", "/nonexistent.so"}, "cannot read the module /nonexistent.so"},
    };
    for (const Refused& r : refused) {
        const ToolRun run = RunTool(r.arguments);
        EXPECT_EQ(run.status, 2) << r.named;
        ASSERT_EQ(run.ErrorLines().size(), 1u) << r.named << ": " << run.err;
        EXPECT_NE(run.err.find(r.named), std::string::npos) << run.err;
    }
}

TEST(ChildLifeTest, AHeapOverflowInASanitizedModuleIsTheSanitizersToReport) {
    if (*AsanRuntime() == '\0') GTEST_SKIP() << "no AddressSanitizer runtime for this build";
    ToolRunOptions preloaded;
    preloaded.environment = {std::string("LD_PRELOAD=") + AsanRuntime(), "ASAN_OPTIONS=detect_leaks=0"};
    const ToolRun run = RunToolOn(BrokenModule("overflows_heap_block"), {"--quiet"}, preloaded);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("AddressSanitizer: heap-buffer-overflow"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("during: http_session.AppendHtml"), std::string::npos) << run.err;
    // The window still counts under the sanitizer: heap faults reach their point.
    const ToolRun heap = RunTool({"--quiet", "--fail-heap", "3"}, preloaded);
    EXPECT_EQ(heap.status, 0) << heap.err;
    EXPECT_NE(heap.out.find("as injected"), std::string::npos) << heap.out;
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
