// On the module of this build the machine-readable results are what a
// harness or a script can rely on: TAP a harness accepts with every point ok,
// one JSON document with every step, its result and its lines' exact bytes,
// and a trace file that holds exactly the accepted lines, raw, in order.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/support/json_lines.h"
#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tap_document.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

constexpr char kFirstLine[] =
    "anti_phishing_service\tCreateAntiPhishingService creating anti-phishing service fake instance..";
constexpr char kLastLine[] = "anti_phishing_service\theurap.fk.mailGetHeuristicVerdictInfo (fake)";
// The lines of the road at the default level: two of the service, three of
// the HTTP session, eight of the mail session.
constexpr std::size_t kRoadLines = 13;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(ResultsFormatTest, TapPassesEveryPointOnTheBuiltModule) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--check", "--format", "tap"}, {"--check", "--misuse", "--format", "tap"}}) {
        const ToolRun run = RunToolOn(RealModule(), arguments);
        EXPECT_EQ(run.status, 0) << arguments[1] << "\n" << run.err;
        const TapDocument tap = ParseTap(run.out);
        EXPECT_EQ(tap.Malformation(), "") << run.out;
        EXPECT_GT(tap.points.size(), 10u) << "a point per step and per check\n" << run.out;
        EXPECT_EQ(tap.Failed(), 0) << run.out;
    }
}

TEST(ResultsFormatTest, JsonHoldsEveryStepAndTheExactBytes) {
    const ToolRun run = RunToolOn(RealModule(), {"--check", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    nlohmann::json document;
    ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << "one document, nothing around it\n" << run.out;
    ASSERT_TRUE(document.is_object());
    EXPECT_NE(document["module"].dump().find(RealModule()), std::string::npos) << document["module"].dump();
    EXPECT_TRUE(document.contains("options"));
    ASSERT_TRUE(document["outcome"].is_object());
    EXPECT_EQ(document["outcome"].value("status", ""), "passed") << document["outcome"].dump();
    ASSERT_TRUE(document["steps"].is_array());
    ASSERT_FALSE(document["steps"].empty());
    int with_result = 0;
    for (const nlohmann::json& step : document["steps"]) {
        ASSERT_TRUE(step.is_object()) << step.dump();
        EXPECT_TRUE(step.contains("call") && step["call"].is_string()) << step.dump();
        if (!step.contains("result")) continue;
        ++with_result;
        EXPECT_TRUE(step["result"].is_number_integer()) << step.dump();
        EXPECT_TRUE(step.contains("result_text") && step["result_text"].is_string()) << step.dump();
    }
    EXPECT_GT(with_result, 5);
    const std::vector<nlohmann::json> lines = TraceLines(document["steps"]);
    ASSERT_EQ(lines.size(), kRoadLines) << document["steps"].dump(1);
    for (const nlohmann::json& line : lines) {
        EXPECT_TRUE(line["level"].is_number_integer()) << line.dump();
        EXPECT_TRUE(line["bytes"].is_string()) << line.dump();
        ASSERT_TRUE(line.contains("sizes") && line["sizes"].is_array()) << line.dump();
        ASSERT_FALSE(line["sizes"].empty()) << line.dump();
        EXPECT_EQ(line["sizes"][0], 534) << line.dump();
    }
    EXPECT_EQ(lines.front()["level"], 700);
    EXPECT_EQ(lines.front()["bytes"], kFirstLine) << "a TAB is a TAB in the string";
    EXPECT_EQ(lines.back()["level"], 800);
    EXPECT_EQ(lines.back()["bytes"], kLastLine);
}

TEST(ResultsFormatTest, JsonSaysWhereAnInjectedFaultStoppedTheRoad) {
    const ToolRun run = RunToolOn(RealModule(), {"--check", "--fail-alloc", "1", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    nlohmann::json document;
    ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << run.out;
    ASSERT_TRUE(document["outcome"].is_object()) << run.out;
    const nlohmann::json& outcome = document["outcome"];
    EXPECT_EQ(outcome.value("status", ""), "passed") << outcome.dump();
    ASSERT_TRUE(outcome.contains("step") && outcome["step"].is_string()) << outcome.dump();
    EXPECT_NE(outcome["step"].get<std::string>().find("CreateInstance"), std::string::npos) << outcome.dump();
    EXPECT_NE(document.dump().find("Out of memory"), std::string::npos) << "the fault's result is in the document";
}

TEST(ResultsFormatTest, TraceFileAndTraceOnlyHoldTheAcceptedLinesRaw) {
    const ScratchDir dir;
    struct Case {
        const char* level;
        std::size_t lines;  // how many the host accepts
    };
    for (const Case& c : {Case{"800", kRoadLines}, Case{"700", 2}, Case{"600", 1}}) {
        const std::string file = dir.PathOf(std::string("trace_") + c.level + ".txt");
        const ToolRun run = RunToolOn(RealModule(), {"--level", c.level, "--trace-file", file});
        EXPECT_EQ(run.status, 0) << c.level << "\n" << run.err;
        const std::string written = ScratchDir::Read(file);
        const ToolRun only = RunToolOn(RealModule(), {"--level", c.level, "--trace-only"});
        EXPECT_EQ(only.status, 0) << c.level << "\n" << only.err;
        EXPECT_EQ(only.out, written) << c.level << ": --trace-only prints what --trace-file writes";
        const std::vector<std::string> lines = Lines(written);
        EXPECT_EQ(lines.size(), c.lines) << c.level << "\n" << written;
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), '\n');
        if (c.lines == kRoadLines) {
            EXPECT_EQ(lines.front(), kFirstLine);
            EXPECT_EQ(lines.back(), kLastLine);
        }
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("anti_phishing_service\t", 0), 0u) << c.level << ": " << line;
        }
    }
    // The same lines, in the same order, as the JSON report has them.
    const ToolRun json = RunToolOn(RealModule(), {"--format", "json"});
    nlohmann::json document;
    ASSERT_NO_THROW(document = nlohmann::json::parse(json.out)) << json.out;
    EXPECT_EQ(TraceBytes(document["steps"]), Lines(ScratchDir::Read(dir.PathOf("trace_800.txt"))));
}

// Repetitions, threads and sweeps write every road's lines: the repetitions'
// roads one after the other, every thread's steps (each round 11 lines on its
// own sessions and 11 on the shared ones, after the road's own 13), and every
// fault point's road, the file closed when the sweep ends.
TEST(ResultsFormatTest, TheTraceFileHoldsTheLinesOfEveryRoad) {
    const ScratchDir dir;
    struct Case {
        std::vector<std::string> arguments;
        std::size_t lines;
    };
    const Case cases[] = {
        {{"--repeat", "3"}, 3 * kRoadLines},
        {{"--threads", "4", "--repeat", "2"}, kRoadLines + 4 * 2 * 22},
        {{"--sweep", "lookup"}, 0},  // counted below from the points' roads
    };
    for (const Case& c : cases) {
        const std::string file = dir.PathOf("every_road.txt");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--trace-file", file});
        const ToolRun run = RunToolOn(RealModule(), arguments);
        EXPECT_EQ(run.status, 0) << c.arguments.front() << "\n" << run.err;
        const std::vector<std::string> lines = Lines(ScratchDir::Read(file));
        if (c.lines != 0) {
            EXPECT_EQ(lines.size(), c.lines) << c.arguments.front();
        } else {
            // Every point but the last stops its road early; the last goes all the way.
            EXPECT_GT(lines.size(), kRoadLines) << c.arguments.front();
            EXPECT_EQ(lines.back(), kLastLine);
        }
        // The same lines from --trace-only; the threads' in an order of their own.
        arguments.resize(c.arguments.size());
        arguments.push_back("--trace-only");
        std::vector<std::string> only = Lines(RunToolOn(RealModule(), arguments).out);
        std::vector<std::string> sorted = lines;
        std::sort(only.begin(), only.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(only, sorted) << c.arguments.front() << ": --trace-only prints what --trace-file writes";
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
