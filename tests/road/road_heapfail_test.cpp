// Process-heap exhaustion along the road through the shared library: the
// 1st, 2nd, ... allocation the module makes from the process heap fails
// (the malloc replacement of this program; the host's own bookkeeping uses
// another heap), one at a time, until the operation completes.
#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "host/heapfail/failing_malloc.h"
#include "host/heapfail/process_heap_window.h"
#include "tests/road/road.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"

namespace {

using heurap::host::Describe;
using heurap::host::Host;
using heurap::host::HostCounts;
using heurap::host::RoadEnd;

constexpr int kOutOfMemory = static_cast<int>(0x80000041u);

// Runs the factory's creation with the n-th process-heap allocation failing,
// for n = 1, 2, ... until it completes; each step must report the failure
// and leave no block, reference or object behind.
TEST(RoadHeapfailTest, FactoryCreation) {
    heurap::host::ModuleLoader loader;
    road::LoadModule(loader);
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "process-heap allocation " << n);
        Host host;
        const HostCounts start = host.Counts();
        int code = 0;
        heapfail::Arm(n);
        {
            oru::objptr_t<IAntiPhishingServiceFactory> factory;
            code = road::CreateFactory(loader.GetObjectFactory(), &host.locator, &factory);
            EXPECT_EQ(code < 0, !factory);
        }
        heapfail::Disarm();
        const bool triggered = heapfail::Triggered();
        const auto messages = host.tracer.Messages();
        // Creation writes nothing; its failures (and a failed reset of the
        // analysis library's logger at the release) write level-300 lines.
        if (triggered && code == 0) {
            for (const auto& message : messages)
                EXPECT_NE(message.text.find("~TracerHolder"), std::string::npos) << message.text;
        } else {
            EXPECT_EQ(messages.empty(), code == 0);
        }
        for (const auto& message : messages) EXPECT_EQ(message.level, 300u) << message.text;
        if (code < 0) {
            EXPECT_EQ(code, kOutOfMemory);
        }
        EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
        EXPECT_EQ(loader.CanUnloadModule()(), 0);
        if (!triggered) {
            EXPECT_EQ(code, 0);
            break;
        }
        ASSERT_LT(n, 500u) << "the sweep does not end";
    }
}

// The whole road on the driver, the n-th process-heap allocation inside the
// module's calls failing: the driver's fault rules hold (every object,
// reference and block back), a stopped road stopped with Out of memory, and
// the lines are the road's in their order.
TEST(RoadHeapfailTest, WholeRoad) {
    heapfail::ProcessHeapWindow window;
    heurap::host::RoadSettings settings = road::SampleSettings();
    settings.window = &window;
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "process-heap allocation " << n);
        settings.faults.fail_heap = n;
        const road::Recording run = road::RunSampleRoad(settings);
        EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.end.text;
        EXPECT_TRUE(run.differences.empty()) << run.FirstDifference();
        road::ExpectRoadLines(run, road::Lines::InOrder, /*allow_reset_line=*/true);
        if (!run.end.step.empty()) {
            EXPECT_EQ(run.end.result, kOutOfMemory) << run.end.step;
        }
        if (!run.end.fault_reached) break;
        ASSERT_LT(n, 500u) << "the sweep does not end";
    }
}

}  // namespace
