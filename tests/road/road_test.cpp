// The whole road through the shared library, as a host loads it, on the host
// library's road driver: the references the module holds on the host, the
// lines it writes, and what it does when the host allocator runs dry.
#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "tests/road/road.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"

namespace {

using heurap::host::Describe;
using heurap::host::Host;
using heurap::host::HostCounts;
using heurap::host::RoadEnd;

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override { road::LoadModule(loader); }

    heurap::host::ModuleLoader loader;
};

// One factory holds on the allocator its strategy's, the tagging tracer's and
// the locator wrapper's references and its one block; on the tracer the
// tagging tracer's two (its strategy and the wrapped tracer) and the locator
// wrapper's; on the locator the two wrappers' strategies.
TEST_F(RoadTest, OneFactoryHoldsTheReferencesItsPiecesNeed) {
    Host host;
    const HostCounts start = host.Counts();
    oru::objptr_t<IAntiPhishingServiceFactory> factory;
    ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &host.locator, &factory), 0);

    HostCounts expected = start;
    expected.allocator_references += 3;
    expected.tracer_references += 3;
    expected.locator_references += 2;
    expected.live_blocks += 1;
    HostCounts now = host.Counts();
    now.live_bytes = expected.live_bytes;
    EXPECT_EQ(now, expected) << Describe(host.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 1);

    factory.reset();
    EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

// The driver compares every step's result, lines, sizes, counts and
// references and the live-object answer, and after the unload the IIO
// objects' calls and the host's counts.
TEST_F(RoadTest, WholeRoadWritesItsLinesAndGivesEverythingBack) {
    const road::Recording run = road::RunSampleRoad(road::SampleSettings());
    EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.FirstDifference();
    EXPECT_EQ(run.end.step, "");
    EXPECT_TRUE(run.differences.empty()) << run.FirstDifference();
    road::ExpectRoadLines(run, road::Lines::Prefix);
}

// With the host's highest level at 700 the session lines are missing and
// every result is still 0.
TEST_F(RoadTest, HostAtInfoLevelHidesTheSessionLines) {
    heurap::host::RoadSettings settings = road::SampleSettings();
    settings.level = 700;
    const road::Recording run = road::RunSampleRoad(settings);
    EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.FirstDifference();
    EXPECT_EQ(run.end.step, "");
    ASSERT_EQ(run.messages.size(), 2u);
    EXPECT_EQ(run.messages[0].level, 700u);
    EXPECT_EQ(run.messages[1].level, 600u);
}

// Fails the 1st, 2nd, ... host allocation of the factory's creation (and
// every later one) until it completes; each failure is Out of memory with
// level-300 lines only, leaves no factory, and nothing stays behind.
TEST_F(RoadTest, HostAllocationFailuresDuringFactoryCreation) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "host allocation " << n);
        Host host;
        const HostCounts start = host.Counts();
        host.allocator.FailFrom(n);
        int code = 0;
        {
            oru::objptr_t<IAntiPhishingServiceFactory> factory;
            code = road::CreateFactory(loader.GetObjectFactory(), &host.locator, &factory);
            EXPECT_EQ(code < 0, !factory);
        }
        host.allocator.FailFrom(0);
        const auto messages = host.tracer.Messages();
        // Creating a factory writes nothing; a failure writes level-300 lines only.
        EXPECT_EQ(messages.empty(), code == 0);
        for (const auto& message : messages) EXPECT_EQ(message.level, 300u) << message.text;
        EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
        EXPECT_EQ(loader.CanUnloadModule()(), 0);
        if (host.allocator.FailedAllocations() == 0) {
            EXPECT_EQ(code, 0);
            break;
        }
        EXPECT_EQ(code, static_cast<int>(0x80000041u));
        ASSERT_LT(n, 100u) << "the sweep does not end";
    }
}

// Every host allocation of the road fails in turn (and every later one):
// the road stops where it failed, with Out of memory, writes the lines up to
// there and gives everything back (the driver's fault rules).
TEST_F(RoadTest, HostAllocationFailuresAlongTheWholeRoad) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "host allocation " << n);
        heurap::host::RoadSettings settings = road::SampleSettings();
        settings.faults.fail_allocation = n;
        const road::Recording run = road::RunSampleRoad(settings);
        EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.end.text;
        EXPECT_TRUE(run.differences.empty()) << run.FirstDifference();
        road::ExpectRoadLines(run, road::Lines::Prefix);
        if (!run.end.fault_reached) {
            EXPECT_EQ(run.end.step, "");
            break;
        }
        EXPECT_NE(run.end.step, "");
        EXPECT_EQ(run.end.result, static_cast<int>(0x80000041u)) << run.end.step;
        ASSERT_LT(n, 100u) << "the sweep does not end";
    }
}

}  // namespace
