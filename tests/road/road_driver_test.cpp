// The shared road driver on the shared library: the road passes its checks
// with and without the host's faults, every fault point of a sweep leaves
// nothing behind, and a golden set with one wrong text makes it fail, and
// with it the command-line host's run of the road.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "heurap_road/road_driver.h"
#include "heurap_road/road_steps.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"
#include "tools/cli/report_factory.h"
#include "tools/cli/road_runs.h"
#include "tools/cli/run_watch.h"

namespace {

using heurap::host::GoldenLines;
using heurap::host::RoadDriver;
using heurap::host::RoadEnd;
using heurap::host::RoadFaults;
using heurap::host::RoadSettings;

class RoadDriverTest : public ::testing::Test {
protected:
    RoadDriverTest() : settings(road::SampleSettings()), page(road::SamplePage()), message(road::SampleMessage()) {}

    road::Recording Run(const RoadSettings& with) {
        road::Recording recording;
        RoadDriver driver(with, page, message, recording);
        const RoadEnd end = driver.Run();
        EXPECT_EQ(end.text, recording.end.text);
        return recording;
    }

    // Runs the road once per fault point set by `set_point`, from 1 until the
    // fault is never reached; every point must pass the fault rules.
    void Sweep(const std::function<void(RoadFaults&, std::size_t)>& set_point, std::size_t at_least) {
        std::size_t point = 1;
        for (;; ++point) {
            SCOPED_TRACE(::testing::Message() << "fault point " << point);
            RoadSettings with = settings;
            set_point(with.faults, point);
            const road::Recording run = Run(with);
            EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.end.text;
            if (!run.end.fault_reached) break;
            ASSERT_LT(point, 1000u) << "the sweep does not end";
        }
        EXPECT_GE(point, at_least);
    }

    RoadSettings settings;
    std::string page;
    heurap::host::MailMessage message;
};

TEST_F(RoadDriverTest, TheRoadPassesEveryCheckAtEachLevel) {
    for (const unsigned level : {800u, 700u, 0u}) {
        SCOPED_TRACE(level);
        RoadSettings with = settings;
        with.level = level;
        with.misuse = true;
        const road::Recording run = Run(with);
        EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.FirstDifference();
        EXPECT_TRUE(run.differences.empty()) << run.FirstDifference();
        EXPECT_EQ(run.end.step, "");
        // The road's 13 lines (2 of them up to 700), and of the misuse three at
        // 300 and the 7 session lines of the calls with empty and null arguments.
        const std::size_t shown = level >= 800 ? 13 + 3 + 7 : level >= 700 ? 2 + 3 : 0;
        EXPECT_EQ(run.lines.size(), shown);
    }
}

// The command-line host's run of the road in this process, as --no-fork runs
// it (`threads` > 1: --threads), with the text report; its exit status and
// outcome.
struct ToolRun {
    int status = 0;
    heurap::tool::RunOutcome outcome;
    std::string out;
};

ToolRun RunTool(const RoadSettings& road, unsigned threads) {
    heurap::tool::Options options;
    options.road = road;
    options.threads = threads;
    options.repeat = threads > 1 ? 2 : 1;
    const heurap::tool::RoadInputs inputs = std::make_shared<const heurap::host::RoadInput>(
        heurap::host::RoadInput{road::SamplePage(), road::SampleMessage()});
    ToolRun run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();  // a failure goes there too on a terminal
    {
        heurap::tool::ReportOutput out;
        const std::unique_ptr<heurap::tool::Report> report = heurap::tool::MakeReport(options, out);
        heurap::tool::RunWatch watch(report.get(), nullptr);
        run.status = heurap::tool::RunRoads(options, road, inputs, watch);
        run.outcome = watch.Outcome();
        report->Outcome(run.outcome);
    }
    run.out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return run;
}

// One wrong text in the golden set, as a slip in either the set or the
// module would make it: the driver names the step and the line, and the
// command-line host, on one road or on threads, fails with exit status 1.
TEST_F(RoadDriverTest, AWrongGoldenLineFailsTheRoad) {
    struct Case {
        const char* what;
        std::function<void(GoldenLines&)> change;
        const char* found;  // in the first difference
    };
    const Case cases[] = {
        {"service line", [](GoldenLines& g) { g.creating_service.back() = '!'; }, "CreateAntiPhishingService"},
        {"prefix", [](GoldenLines& g) { g.prefix = "anti_phishing_service "; }, "line [700]"},
        {"http tag", [](GoldenLines& g) { g.http_tag.pop_back(); }, "AppendHtml"},  // without its blank
        {"mail tag", [](GoldenLines& g) { g.mail_tag += ": "; }, "AddText"},
        {"suffix", [](GoldenLines& g) { g.session_suffix = "(fake)"; }, "AppendHtml"},
        {"buffer size", [](GoldenLines& g) { g.first_buffer_size = 511; }, "sizes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoldenLines golden;
        c.change(golden);
        RoadSettings with = settings;
        with.golden = &golden;
        const road::Recording run = Run(with);
        EXPECT_EQ(run.end.status, RoadEnd::Status::Failed);
        EXPECT_NE(run.FirstDifference().find(c.found), std::string::npos) << run.FirstDifference();
        EXPECT_NE(run.end.text.find("check failed: "), std::string::npos) << run.end.text;

        for (const unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads");
            const ToolRun tool = RunTool(with, threads);
            EXPECT_EQ(tool.status, 1);
            EXPECT_EQ(tool.outcome.status, heurap::tool::RunOutcome::Status::Failed) << tool.outcome.text;
            if (threads == 1) {
                EXPECT_EQ(tool.outcome.text, run.end.text);
                EXPECT_NE(tool.out.find(run.FirstDifference()), std::string::npos) << tool.out;
            }
        }
    }
    // The module's own set passes the tool on both paths.
    for (const unsigned threads : {1u, 4u}) {
        const ToolRun tool = RunTool(settings, threads);
        EXPECT_EQ(tool.status, 0) << tool.outcome.text;
    }
    // Without the check mode nothing is compared.
    GoldenLines golden;
    golden.http_tag = "wrong";
    RoadSettings unchecked = settings;
    unchecked.check = false;
    unchecked.golden = &golden;
    EXPECT_EQ(Run(unchecked).end.status, RoadEnd::Status::Passed);
}

// The table's lines are the golden road's, in order, each once; the
// misuse steps add only the dispatcher's level-300 lines. A step that lost
// its line, or a line given to the wrong step, shows here before any run.
TEST(RoadSteps, TheTableWritesTheGoldenRoadInOrder) {
    GoldenLines golden;
    golden.mail_tag = "changed tag";  // the table takes its lines from the set it is given
    std::vector<std::string> road;
    std::size_t misuse = 0;
    for (const heurap::host::RoadStep& step : heurap::host::RoadSteps(golden)) {
        EXPECT_TRUE(step.check_lines || step.lines.empty());
        for (const heurap::host::ExpectedLine& line : step.lines) {
            if (line.level == 300) {
                ++misuse;
            } else {
                road.push_back(line.text);
            }
        }
    }
    std::vector<std::string> expected;
    for (const heurap::host::ExpectedLine& line : golden.RoadLines()) expected.push_back(line.text);
    // After the road, the misuse's calls with empty and null arguments write
    // their operations' lines again.
    expected.push_back(golden.SessionLine(golden.http_tag, "AppendHtml").text);
    for (const char* operation :
         {"AddText", "AddImage", "AddAttachment", "AddUrl", "SetObjectOrigin", "SetMessageSubject"}) {
        expected.push_back(golden.SessionLine(golden.mail_tag, operation).text);
    }
    EXPECT_EQ(road, expected);
    EXPECT_EQ(misuse, 3u);
}

TEST_F(RoadDriverTest, EveryHostAllocationPointLeavesNothingBehind) {
    Sweep([](RoadFaults& f, std::size_t n) { f.fail_allocation = n; }, 2);
}

TEST_F(RoadDriverTest, EveryLookupPointLeavesNothingBehind) {
    Sweep([](RoadFaults& f, std::size_t n) { f.fail_lookup = n; }, 4);
    Sweep(
        [](RoadFaults& f, std::size_t n) {
            f.fail_lookup = n;
            f.fail_later_lookups = true;
        },
        4);
    Sweep([](RoadFaults& f, std::size_t n) { f.null_lookup = n; }, 4);
}

TEST_F(RoadDriverTest, TheTracersFaultsKeepTheRoadBalanced) {
    struct Case {
        const char* what;
        std::function<void(RoadFaults&)> set;
    };
    const Case cases[] = {
        {"refused enlargements", [](RoadFaults& f) { f.refuse_enlargements = true; }},
        {"failing PrepareMsg",
         [](RoadFaults& f) {
             f.fail_prepare = true;
             f.prepare_failure = static_cast<int>(0x80000041u);
         }},
        {"PrepareMsg success without a buffer",
         [](RoadFaults& f) {
             f.fail_prepare = true;
             f.prepare_failure = 0;
         }},
        {"no level answer", [](RoadFaults& f) { f.no_level_answer = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RoadSettings with = settings;
        c.set(with.faults);
        const road::Recording run = Run(with);
        EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.end.text;
    }
}

// The first host allocation is the service factory's block.
TEST_F(RoadDriverTest, TheOutcomeSaysWhereTheRoadStopped) {
    RoadSettings with = settings;
    with.check = false;
    with.faults.fail_allocation = 1;
    const road::Recording run = Run(with);
    EXPECT_EQ(run.end.status, RoadEnd::Status::Passed);
    EXPECT_EQ(run.end.step, "CreateInstance");
    EXPECT_EQ(run.end.text,
              "road stopped at CreateInstance: 0x80000041 (Out of memory), as injected; every object, reference and "
              "block released");

    RoadSettings unserved = settings;
    unserved.module_path = "/nonexistent/libnothing.so";
    const road::Recording missing = Run(unserved);
    EXPECT_EQ(missing.end.status, RoadEnd::Status::Failed);
    EXPECT_EQ(missing.end.step, "load");
}

}  // namespace
