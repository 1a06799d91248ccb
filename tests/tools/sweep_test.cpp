// Each fault sweep runs the road once per fault point until the fault is no
// longer reached: on the module of this build every point passes, and on a
// module that leaks under one fault the sweep fails and names that point.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/tools/support/tap_document.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

// The closing line's counts, "N passed, M failed"; false without one.
bool Summary(const std::string& out, int& passed, int& failed) {
    static const std::regex closing("(^|\\n)(\\d+) passed, (\\d+) failed\\n$");
    std::smatch match;
    if (!std::regex_search(out, match, closing)) return false;
    passed = std::stoi(match[2]);
    failed = std::stoi(match[3]);
    return true;
}

TEST(SweepTest, EverySweepPassesOnTheBuiltModule) {
    for (const std::string kind : {"alloc", "lookup", "heap"}) {
        if (kind == "heap" && UnderSanitizer()) {
            // The sanitizers own malloc: the tool says it cannot fail it.
            const ToolRun refused = RunToolOn(RealModule(), {"--sweep", kind});
            EXPECT_EQ(refused.status, 2) << refused.err;
            EXPECT_EQ(refused.ErrorLines().size(), 1u) << refused.err;
            EXPECT_NE(refused.err.find("--sweep heap"), std::string::npos) << refused.err;
            continue;
        }
        const ToolRun text = RunToolOn(RealModule(), {"--sweep", kind});
        EXPECT_EQ(text.status, 0) << kind << "\n" << text.err;
        int passed = 0;
        int failed = -1;
        ASSERT_TRUE(Summary(text.out, passed, failed)) << kind << ": no closing line\n" << text.out;
        EXPECT_GT(passed, 0) << kind;
        EXPECT_EQ(failed, 0) << kind << "\n" << text.out;

        const ToolRun tap_run = RunToolOn(RealModule(), {"--sweep", kind, "--format", "tap"});
        EXPECT_EQ(tap_run.status, 0) << kind << "\n" << tap_run.err;
        const TapDocument tap = ParseTap(tap_run.out);
        EXPECT_EQ(tap.Malformation(), "") << kind << "\n" << tap_run.out;
        EXPECT_EQ(static_cast<int>(tap.points.size()), passed) << kind << ": one point per fault point";
        EXPECT_EQ(tap.Failed(), 0) << kind << "\n" << tap_run.out;
    }
}

TEST(SweepTest, NamesTheOnePointWhereTheModuleLeaks) {
    // The module keeps a reference on the host's locator when lookup 5 fails.
    const std::string module = BrokenModule("leaks_on_failed_lookup");
    const ToolRun text = RunToolOn(module, {"--sweep", "lookup"});
    EXPECT_EQ(text.status, 1) << text.err;
    int passed = 0;
    int failed = 0;
    ASSERT_TRUE(Summary(text.out, passed, failed)) << text.out;
    EXPECT_EQ(failed, 1) << text.out;
    EXPECT_GE(passed, 5) << text.out;
    EXPECT_NE((text.out + text.err).find("locator refs 1"), std::string::npos) << text.out << text.err;

    const ToolRun tap_run = RunToolOn(module, {"--sweep", "lookup", "--format", "tap"});
    EXPECT_EQ(tap_run.status, 1) << tap_run.err;
    const TapDocument tap = ParseTap(tap_run.out);
    EXPECT_EQ(tap.Malformation(), "") << tap_run.out;
    ASSERT_EQ(tap.Failed(), 1) << tap_run.out;
    for (std::size_t i = 0; i < tap.points.size(); ++i) {
        EXPECT_EQ(tap.points[i].ok, i + 1 != 5) << "point " << i + 1 << "\n" << tap_run.out;
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
