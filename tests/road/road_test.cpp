// The whole road through the shared library, as a host loads it: the
// references the module holds on the host, the lines it writes, and what it
// does when the host allocator runs dry.
#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "tests/road/road.h"
#include "tests/road/road_check.h"

namespace {

using heurap::host::Describe;
using heurap::host::Host;
using heurap::host::HostCounts;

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

TEST_F(RoadTest, WholeRoadWritesItsLinesAndGivesEverythingBack) {
    Host host;
    const HostCounts start = host.Counts();
    const road::RoadOutcome outcome = road::RunRoad(loader.GetObjectFactory(), &host.locator, &host.io);
    EXPECT_EQ(outcome.code, 0) << outcome.failed_step;
    EXPECT_TRUE(outcome.breaches.empty()) << outcome.breaches.front();
    road::ExpectRoadLines(outcome, host.tracer.Messages());
    EXPECT_TRUE(host.tracer.Faults().empty());
    EXPECT_EQ(host.io.Calls(), 0u);
    EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

// With the host's highest level at 700 the session lines are missing and
// every result is still 0.
TEST_F(RoadTest, HostAtInfoLevelHidesTheSessionLines) {
    Host host(700);
    const road::RoadOutcome outcome = road::RunRoad(loader.GetObjectFactory(), &host.locator, &host.io);
    EXPECT_EQ(outcome.code, 0) << outcome.failed_step;
    EXPECT_TRUE(outcome.breaches.empty()) << outcome.breaches.front();
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, 700u);
    EXPECT_EQ(messages[1].level, 600u);
    EXPECT_EQ(host.Counts(), HostCounts()) << Describe(host.Counts());
}

// Fails the 1st, 2nd, ... host allocation of `operation` (and every later
// one) until it completes; at each step the failure is reported with its
// lines (checked by `expect_lines`) and nothing stays behind.
template <class Operation, class LineCheck>
void SweepHostAllocator(heurap::host::ModuleLoader& loader, Operation operation, LineCheck expect_lines) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "host allocation " << n);
        Host host;
        const HostCounts start = host.Counts();
        host.allocator.FailFrom(n);
        const road::RoadOutcome outcome = operation(host);
        host.allocator.FailFrom(0);
        const bool failed = host.allocator.FailedAllocations() != 0;
        EXPECT_TRUE(outcome.breaches.empty()) << outcome.breaches.front();
        expect_lines(outcome, host.tracer.Messages());
        EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
        EXPECT_EQ(loader.CanUnloadModule()(), 0);
        if (!failed) {
            EXPECT_EQ(outcome.code, 0) << outcome.failed_step;
            break;
        }
        EXPECT_EQ(outcome.code, static_cast<int>(0x80000041u)) << outcome.failed_step;
        ASSERT_LT(n, 100u) << "the sweep does not end";
    }
}

TEST_F(RoadTest, HostAllocationFailuresDuringFactoryCreation) {
    SweepHostAllocator(
        loader,
        [this](Host& host) {
            road::RoadOutcome outcome;
            oru::objptr_t<IAntiPhishingServiceFactory> factory;
            outcome.code = road::CreateFactory(loader.GetObjectFactory(), &host.locator, &factory);
            if (outcome.code < 0) outcome.failed_step = "CreateInstance";
            if ((outcome.code < 0) == static_cast<bool>(factory)) outcome.breaches.push_back("factory out-value");
            return outcome;
        },
        [](const road::RoadOutcome& outcome, const std::vector<heurap::host::TraceMessage>& messages) {
            // Creating a factory writes nothing; a failure writes level-300 lines only.
            EXPECT_EQ(messages.empty(), outcome.code == 0);
            for (const auto& message : messages) EXPECT_EQ(message.level, 300u) << message.text;
        });
}

TEST_F(RoadTest, HostAllocationFailuresAlongTheWholeRoad) {
    SweepHostAllocator(
        loader, [this](Host& host) { return road::RunRoad(loader.GetObjectFactory(), &host.locator, &host.io); },
        [](const road::RoadOutcome& outcome, const std::vector<heurap::host::TraceMessage>& messages) {
            road::ExpectRoadLines(outcome, messages);
        });
}

}  // namespace
