// The shared road driver with the process heap failing inside the module's
// calls, one allocation at a time: every point passes the fault rules, and
// after the unload no block of the module's calls is left.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "heurap_host/road_driver.h"
#include "host/heapfail/process_heap_window.h"
#include "tests/road/road_recording.h"

namespace {

using heurap::host::RoadEnd;

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(RoadDriverHeapfail, EveryProcessHeapPointLeavesNoBlockBehind) {
    heapfail::ProcessHeapWindow window;
    heurap::host::RoadSettings settings;
    settings.module_path = HEURAP_MODULE_PATH;
    settings.page_path = HEURAP_SOURCE_DIR "/samples/login_page.html";
    settings.check = true;
    settings.window = &window;
    const std::string page = ReadFile(settings.page_path);
    const heurap::host::MailMessage message =
        heurap::host::ParseMailMessage(ReadFile(HEURAP_SOURCE_DIR "/samples/message.eml"));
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
    void* kept = std::malloc(16);
    void* moved = std::malloc(8);
    window.Leave();
    moved = std::realloc(moved, 4096);
    EXPECT_EQ(window.LiveBlocks(), 2u);
    std::free(moved);
    EXPECT_EQ(window.LiveBlocks(), 1u);
    std::free(kept);
    EXPECT_EQ(window.LiveBlocks(), 0u);
    EXPECT_EQ(window.Allocations(), 2u);
}

}  // namespace
