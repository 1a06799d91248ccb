// A host that loads the module, runs one road, releases everything and
// unloads it, a thousand times over (400 times under the sanitizers): the
// process's open descriptors stay where they were after the first cycle and
// its process-heap use where it was once the loader settled. Under the
// sanitizers the heap is theirs and their leak checking judges instead.
#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>

#include <cstddef>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "tests/road/road.h"
#include "tests/road/road_check.h"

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

// One load, road, release, unload with a host of its own (the host's records
// would otherwise grow with every cycle); false (with a test failure) when a
// step does not do what it must or leaves a reference behind.
bool Cycle() {
    heurap::host::Host host;
    host.tracer.SetRecording(false);
    heurap::host::ModuleLoader loader;
    if (!loader.Load(HEURAP_MODULE_PATH)) {
        ADD_FAILURE() << loader.Error();
        return false;
    }
    const road::RoadOutcome outcome = road::RunRoad(loader.GetObjectFactory(), &host.locator, &host.io);
    if (outcome.code != 0 || !outcome.breaches.empty()) {
        ADD_FAILURE() << "road failed at " << outcome.failed_step;
        return false;
    }
    if (loader.CanUnloadModule()() != 0) {
        ADD_FAILURE() << "module still has live objects";
        return false;
    }
    if (!loader.Unload()) {
        ADD_FAILURE() << loader.Error();
        return false;
    }
    if (host.Counts() != heurap::host::HostCounts()) {
        ADD_FAILURE() << heurap::host::Describe(host.Counts());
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
    constexpr int kLoaderWarmUp = 10;
    ASSERT_TRUE(Cycle());
    const std::size_t descriptors = OpenDescriptors();
    for (int i = 1; i < kLoaderWarmUp; ++i) ASSERT_TRUE(Cycle()) << "cycle " << i;
    const std::size_t heap = HeapInUse();
    for (int i = kLoaderWarmUp; i < kCycles; ++i) ASSERT_TRUE(Cycle()) << "cycle " << i;
    EXPECT_EQ(OpenDescriptors(), descriptors);
    if (!ROAD_UNDER_SANITIZER) {
        EXPECT_EQ(HeapInUse(), heap);
    }
}

}  // namespace
