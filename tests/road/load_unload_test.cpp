// A host that loads the module, runs one road on the road driver, releases
// everything and unloads it, a thousand times over (400 times under the sanitizers): the
// process's open descriptors stay where they were after the first cycle and
// its process-heap use where it was once the loader settled. Under the
// sanitizers the heap is theirs and their leak checking judges instead.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include <cstddef>

#include <string>

#include "heurap_road/road_driver.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ROAD_UNDER_SANITIZER 1
#else
#define ROAD_UNDER_SANITIZER 0
#endif

namespace {

std::size_t OpenDescriptors() {
    std::size_t count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++count;
        closedir(dir);
    }
    return count;
}

// Bytes in use on the process heap.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// One load, road, release, unload on the driver, with a host of its own;
// false (with a test failure) when a step does not do what it must or leaves
// a reference behind (the driver checks the live-object answer before the
// unload and the host's counts after it).
bool Cycle(const std::string& page, const heurap::host::MailMessage& message) {
    road::Recording run;
    heurap::host::RoadDriver(road::SampleSettings(), page, message, run).Run();
    if (run.end.status != heurap::host::RoadEnd::Status::Passed || !run.end.step.empty()) {
        ADD_FAILURE() << run.end.text;
        return false;
    }
    return true;
}

// The C runtime's loader keeps a little of its own bookkeeping from the
// first few unloads of any C++ library (a library with one static object
// shows the same), so the heap is compared from a few cycles on: any block
// the module left per cycle would show once per later cycle.
TEST(LoadUnload, AThousandCyclesLeaveNothingBehind) {
    // Under the sanitizers a cycle costs ten times as much and only their leak
    // checking judges, so fewer cycles keep the suite quick.
    constexpr int kCycles = ROAD_UNDER_SANITIZER ? 400 : 1000;
    // The driver's own blocks of every road (its reports, its strings) fill
    // the C library's per-thread caches of freed blocks, which the heap count
    // sees as in use, over the first few hundred cycles; from half of the
    // cycles on, a block the module kept per cycle would show 500 times.
    constexpr int kLoaderWarmUp = kCycles / 2;
    const std::string page = road::SamplePage();
    const heurap::host::MailMessage message = road::SampleMessage();
    ASSERT_TRUE(Cycle(page, message));
    const std::size_t descriptors = OpenDescriptors();
    for (int i = 1; i < kLoaderWarmUp; ++i) ASSERT_TRUE(Cycle(page, message)) << "cycle " << i;
    const std::size_t heap = HeapInUse();
    for (int i = kLoaderWarmUp; i < kCycles; ++i) ASSERT_TRUE(Cycle(page, message)) << "cycle " << i;
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (!ROAD_UNDER_SANITIZER) {
        // A block kept per cycle, 16 bytes at the least, would add that much
        // once per measured cycle; less than a byte per cycle is the C
        // library's caches settling differently from run to run.
        const std::size_t measured = static_cast<std::size_t>(kCycles - kLoaderWarmUp);
        const std::size_t now = HeapInUse();
        EXPECT_LT(now > heap ? now - heap : 0, measured) << "heap in use was " << heap << ", is " << now;
    }
}

}  // namespace
