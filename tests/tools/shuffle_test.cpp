// --shuffle --seed N: the sessions' calls interleaved and the sessions
// released in an order the seed alone gives (the same twice, another for
// another seed), the seed in every report, every check still applied.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

// The module calls of a text report, in order ("   mail: AddText(...) -> ...").
std::vector<std::string> Calls(const std::string& report) {
    std::vector<std::string> calls;
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" -> 0x") != std::string::npos || line.rfind("== ", 0) == 0) calls.push_back(line);
    }
    return calls;
}

std::vector<std::string> Shuffled(const std::string& seed) {
    const ToolRun run = RunTool({"--shuffle", "--seed", seed});
    EXPECT_EQ(run.status, 0) << seed << "\n" << run.err;
    return Calls(run.out);
}

TEST(ShuffleTest, TheSeedGivesTheOrder) {
    EXPECT_EQ(Shuffled("3"), Shuffled("3"));
    EXPECT_NE(Shuffled("3"), Shuffled("4"));
    // The plain road's order is one of them only by chance, not by default.
    const ToolRun plain = RunTool({});
    EXPECT_NE(Calls(plain.out), Shuffled("3"));
}

TEST(ShuffleTest, EveryReportNamesTheSeed) {
    for (const char* format : {"text", "tap", "json"}) {
        const ToolRun run = RunTool({"--shuffle", "--seed", "77", "--format", format});
        EXPECT_EQ(run.status, 0) << format << "\n" << run.err;
        if (std::string(format) == "json") {
            const nlohmann::json document = nlohmann::json::parse(run.out);
            EXPECT_EQ(document["options"].value("seed", 0u), 77u) << document["options"].dump();
        } else {
            EXPECT_NE(run.out.find("shuffled with seed 77"), std::string::npos) << format << "\n" << run.out;
        }
    }
    // Without --seed one is drawn, and said.
    const ToolRun drawn = RunTool({"--shuffle"});
    EXPECT_EQ(drawn.status, 0) << drawn.err;
    EXPECT_NE(drawn.out.find("shuffled with seed "), std::string::npos) << drawn.out;
}

TEST(ShuffleTest, EveryCheckHoldsInEveryOrder) {
    for (int seed = 1; seed <= 12; ++seed) {
        const ToolRun real = RunTool({"--shuffle", "--seed", std::to_string(seed), "--misuse", "--quiet"});
        EXPECT_EQ(real.status, 0) << seed << "\n" << real.err;
        for (const char* fault : {"wrong_line", "writes_past_flag", "keeps_reference"}) {
            const ToolRun broken =
                RunToolOn(BrokenModule(fault), {"--shuffle", "--seed", std::to_string(seed), "--quiet"});
            EXPECT_EQ(broken.status, 1) << fault << " " << seed << "\n" << broken.err;
        }
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
