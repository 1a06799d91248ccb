// The shared road driver with the process heap failing inside the module's
// calls, one allocation at a time: every point passes the fault rules, and
// after the unload no block of the module's calls is left.
#include <gtest/gtest.h>

#include <cstdlib>

#include "heurap_road/road_driver.h"
#include "host/heapfail/process_heap_window.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"

namespace {

using heurap::host::RoadEnd;

// Keeps the compiler from pairing away a malloc with its free.
void* volatile g_sink;

void* Keep(void* block) {
    g_sink = block;
    return g_sink;
}

TEST(RoadDriverHeapfail, EveryProcessHeapPointLeavesNoBlockBehind) {
    heapfail::ProcessHeapWindow window;
    heurap::host::RoadSettings settings = road::SampleSettings();
    settings.window = &window;
    const std::string page = road::SamplePage();
    const heurap::host::MailMessage message = road::SampleMessage();
    std::size_t point = 1;
    for (;; ++point) {
        SCOPED_TRACE(::testing::Message() << "process-heap allocation " << point);
        settings.faults.fail_heap = point;
        road::Recording run;
        heurap::host::RoadDriver(settings, page, message, run).Run();
        EXPECT_EQ(run.end.status, RoadEnd::Status::Passed) << run.end.text;
        EXPECT_EQ(window.LiveBlocks(), 0u);
        if (!run.end.fault_reached) break;
        ASSERT_LT(point, 1000u) << "the sweep does not end";
    }
    EXPECT_GT(point, 1u) << "the module's calls made no process-heap allocation";
}

// A block the module's calls keep is counted like a host block.
TEST(RoadDriverHeapfail, ABlockKeptInsideAModuleCallIsCounted) {
    heapfail::ProcessHeapWindow window;
    window.Start(0);
    window.Enter();
    void* kept = Keep(std::malloc(16));
    void* moved = Keep(std::malloc(8));
    window.Leave();
    moved = Keep(std::realloc(moved, 4096));
    EXPECT_EQ(window.LiveBlocks(), 2u);
    std::free(moved);
    EXPECT_EQ(window.LiveBlocks(), 1u);
    std::free(kept);
    EXPECT_EQ(window.LiveBlocks(), 0u);
    EXPECT_EQ(window.Allocations(), 2u);
}

}  // namespace
