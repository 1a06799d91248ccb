// Many roads over one factory and one service - eight threads, two hundred
// repetitions, sessions shared, every line checked whole - pass on the module
// of this build, and the counts are checked after each repetition.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace tool_test
}  // namespace heurap
