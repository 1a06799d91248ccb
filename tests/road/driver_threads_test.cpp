// The road with threads through the shared library: threads over one
// service, each with sessions of its own and the road's sessions shared,
// every step of every thread checked as the road's (meant for the
// ThreadSanitizer configuration too); a wrong golden line shows in the
// threads' checks, named by its thread, road and step, and the call times
// count every thread's calls.
#include <gtest/gtest.h>

#include "heurap_road/road_driver.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"

namespace {

using heurap::host::RoadDriver;
using heurap::host::RoadEnd;
using heurap::host::RoadSettings;

constexpr unsigned kThreads = 4;
constexpr std::size_t kRounds = 25;

TEST(DriverThreads, ThreadsOverOneServicePassAtEachLevel) {
    for (const unsigned level : {800u, 700u}) {
        SCOPED_TRACE(level);
        RoadSettings settings = road::SampleSettings();
        settings.level = level;
        road::Recording run;
        RoadDriver driver(settings, road::SamplePage(), road::SampleMessage(), run);
        const RoadEnd end = driver.RunWithThreads(kThreads, kRounds);
        EXPECT_EQ(end.status, RoadEnd::Status::Passed) << run.FirstDifference();
        EXPECT_EQ(run.lines.size(), level >= 800 ? 13u : 2u) << "only the road's own lines are shown";
        std::size_t appends = 0;
        for (const heurap::host::CallTime& time : driver.Times().Medians()) {
            if (time.call == "AppendHtml") appends = time.samples;
        }
        // The road's own, and per thread and round one on its own session and one on the shared.
        EXPECT_EQ(appends, 1 + 2 * kThreads * kRounds);
    }
}

// Every line of every thread's road reaches an observer that asks for them.
TEST(DriverThreads, EveryLineOfEveryThreadReachesTheLog) {
    struct Log final : road::Recording::Base {
        void QuietTrace(const heurap::host::TraceMessage&, const heurap::host::RoadPlace& place) override {
            ++lines;
            EXPECT_GE(place.thread, 1u);
            EXPECT_LE(place.road, kRounds);
        }
        std::size_t lines = 0;
    } log;
    RoadSettings settings = road::SampleSettings();
    settings.every_line = true;
    RoadDriver(settings, road::SamplePage(), road::SampleMessage(), log).RunWithThreads(kThreads, kRounds);
    // Per round: 11 on its own sessions, 11 on the shared ones.
    EXPECT_EQ(log.lines, kThreads * kRounds * 22);
}

TEST(DriverThreads, AWrongGoldenLineFailsNamingTheThreadRoadAndStep) {
    heurap::host::GoldenLines golden;
    golden.http_tag = "heurap.fk.http:";
    RoadSettings settings = road::SampleSettings();
    settings.golden = &golden;
    road::Recording run;
    const RoadEnd end = RoadDriver(settings, road::SamplePage(), road::SampleMessage(), run).RunWithThreads(2, 3);
    EXPECT_EQ(end.status, RoadEnd::Status::Failed);
    // The road's own AppendHtml step finds it first, showing the bytes the
    // module wrote; so does every thread's every round.
    const heurap::host::GoldenLines& module = heurap::host::ModuleGoldenLines();
    const std::string written = module.http_tag + "AppendHtml" + module.session_suffix;
    EXPECT_NE(end.text.find(written), std::string::npos) << end.text;
    std::size_t named = 0;
    for (const std::string& difference : run.differences) {
        named += difference.rfind("thread ", 0) == 0 &&
                 difference.find("(http_session.AppendHtml)") != std::string::npos &&
                 difference.find(written) != std::string::npos;
    }
    EXPECT_EQ(named, 2u * 3u * 2u) << "own and shared session, every round of every thread";
}

}  // namespace
