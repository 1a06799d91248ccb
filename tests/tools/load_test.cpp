// Many roads over one factory and one service - eight threads, two hundred
// repetitions, sessions shared, every step of every thread checked - pass on
// the module of this build, and the counts are checked after each
// repetition; a wrong line on the threads alone fails the run, named by the
// thread, the road and the step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

TEST(LoadTest, EightThreadsTwoHundredRepetitionsPassTheCheck) {
    const ToolRun run = RunToolOn(RealModule(), {"--threads", "8", "--repeat", "200", "--check", "--quiet"});
    ASSERT_FALSE(run.killed_by_watchdog);
    EXPECT_EQ(run.status, 0) << run.err << run.out.substr(0, 4000);
    EXPECT_EQ(run.err, "");
}

TEST(LoadTest, RepetitionsFindAReferenceKeptByEachRoad) {
    const ToolRun run = RunToolOn(BrokenModule("keeps_reference"), {"--repeat", "3", "--check"});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.ErrorLines().size(), 1u) << run.err;
    EXPECT_NE(run.err.find("tracer refs"), std::string::npos) << "found after the first repetition\n" << run.err;
}

TEST(LoadTest, ThreadsFindWhatOnlyTheThreadsDo) {
    struct Case {
        const char* fault;
        const char* threads;
        const char* named;  // what the failure names besides the bytes written
    };
    for (const Case& c : {Case{"addurl_writes_addtext", "4", "AddUrl("},
                          Case{"wrong_line_on_a_thread", "2", ", road 1 (http_session.AppendHtml): "}}) {
        const ToolRun run = RunToolOn(BrokenModule(c.fault), {"--threads", c.threads, "--check"});
        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.err;
        const std::vector<std::string> errors = run.ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << c.fault << "\n" << run.err;
        EXPECT_NE(errors.front().find(c.named), std::string::npos) << c.fault << ": " << errors.front();
        EXPECT_NE(errors.front().find("(fake"), std::string::npos) << c.fault << ": the bytes written\n"
                                                                   << errors.front();
    }
    // Only a thread writes the wrong line: the road's own steps pass, and the
    // thread's difference is the run's reason.
    const ToolRun run = RunToolOn(BrokenModule("wrong_line_on_a_thread"), {"--threads", "2", "--check"});
    EXPECT_EQ(run.err.find("heurap-host: check failed: thread "), 0u) << run.err;
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
