// The failing heap itself: it fails exactly the calls it is told to, in
// every allocation form, on the arming thread only, and nothing else.
#include "host/heapfail/failing_malloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include <malloc.h>

namespace {

// Keeps the compiler from pairing away a malloc with its free.
void* volatile g_sink;

void* Keep(void* block) {
    g_sink = block;
    return g_sink;
}

TEST(FailingMalloc, FailsOnlyTheNthCallOfTheWindow) {
    heapfail::Arm(2);
    void* first = Keep(std::malloc(16));
    errno = 0;
    void* second = Keep(std::malloc(16));
    const int second_errno = errno;
    void* third = Keep(std::malloc(16));
    heapfail::Disarm();

    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(second_errno, ENOMEM);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(heapfail::Count(), 3u);
    EXPECT_EQ(heapfail::Failures(), 1u);
    EXPECT_TRUE(heapfail::Triggered());
    std::free(first);
    std::free(third);
}

TEST(FailingMalloc, FailLaterFailsEveryCallFromTheNth) {
    heapfail::Arm(2, true);
    void* first = Keep(std::malloc(8));
    void* second = Keep(std::calloc(2, 8));
    void* third = Keep(std::malloc(8));
    heapfail::Disarm();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(heapfail::Failures(), 2u);
    std::free(first);
}

TEST(FailingMalloc, CountOnlyWindowAndUnreachedFailure) {
    heapfail::Arm(0);
    void* a = Keep(std::malloc(8));
    void* b = Keep(std::malloc(8));
    heapfail::Disarm();
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(heapfail::Count(), 2u);
    EXPECT_FALSE(heapfail::Triggered());
    std::free(a);
    std::free(b);

    heapfail::Arm(5);
    void* c = Keep(std::malloc(8));
    heapfail::Disarm();
    EXPECT_NE(c, nullptr);
    EXPECT_FALSE(heapfail::Triggered());
    std::free(c);
}

TEST(FailingMalloc, NothingFailsOutsideTheWindow) {
    {
        heapfail::Window window(1, true);
        EXPECT_EQ(Keep(std::malloc(8)), nullptr);
    }
    void* block = Keep(std::malloc(8));
    EXPECT_NE(block, nullptr);
    std::free(block);
    EXPECT_EQ(heapfail::Count(), 1u);  // the call after the window was not counted
}

TEST(FailingMalloc, OperatorNewThrowsBadAlloc) {
    bool thrown = false;
    heapfail::Arm(1);
    try {
        int* value = new int(7);
        Keep(value);
        delete value;
    } catch (const std::bad_alloc&) {
        thrown = true;
    }
    heapfail::Disarm();
    EXPECT_TRUE(thrown);
}

TEST(FailingMalloc, EveryAllocationFormCountsAndFails) {
    void* aligned = nullptr;
    heapfail::Arm(1, true);
    void* from_calloc = Keep(std::calloc(1, 8));
    const int memalign_result = posix_memalign(&aligned, 64, 32);
    void* from_aligned_alloc = Keep(aligned_alloc(64, 64));
    void* from_memalign = Keep(memalign(64, 32));
    void* from_valloc = Keep(valloc(32));
    heapfail::Disarm();
    EXPECT_EQ(from_calloc, nullptr);
    EXPECT_EQ(memalign_result, ENOMEM);
    EXPECT_EQ(aligned, nullptr);
    EXPECT_EQ(from_aligned_alloc, nullptr);
    EXPECT_EQ(from_memalign, nullptr);
    EXPECT_EQ(from_valloc, nullptr);
    EXPECT_EQ(heapfail::Failures(), 5u);

    // The forwarded forms give real, aligned glibc blocks.
    ASSERT_EQ(posix_memalign(&aligned, 64, 32), 0);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    EXPECT_GE(malloc_usable_size(aligned), 32u);
    std::free(aligned);
}

TEST(FailingMalloc, FailedReallocKeepsTheBlock) {
    char* block = static_cast<char*>(Keep(std::malloc(4)));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    heapfail::Arm(1);
    // The result is tested as returned, not through Keep: only on the path
    // where realloc gave null is `block` still the caller's, and the compiler
    // must see that path to know the uses below are not after a free.
    void* grown = std::realloc(block, 4096);
    heapfail::Disarm();
    if (grown != nullptr) {
        std::free(grown);
        FAIL() << "realloc succeeded inside the failing window";
    }
    EXPECT_STREQ(block, "abc");

    // Freeing through realloc(block, 0) is not an allocation.
    heapfail::Arm(1);
    Keep(std::realloc(block, 0));
    heapfail::Disarm();
    EXPECT_EQ(heapfail::Count(), 0u);
}

TEST(FailingMalloc, OtherThreadsAreNotCounted) {
    std::atomic<int> step{0};
    void* from_other = nullptr;
    std::thread other([&] {
        while (step.load() != 1) std::this_thread::yield();
        from_other = Keep(std::malloc(8));
        step.store(2);
    });
    heapfail::Arm(1, true);
    step.store(1);
    while (step.load() != 2) std::this_thread::yield();
    heapfail::Disarm();
    other.join();
    EXPECT_NE(from_other, nullptr);
    EXPECT_EQ(heapfail::Count(), 0u);
    std::free(from_other);
}

}  // namespace
