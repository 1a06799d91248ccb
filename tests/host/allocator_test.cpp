// The host library's allocator is a strict instrument: it counts live blocks,
// bytes and references exactly, fails the n-th allocation and every later one
// on demand, reports reference changes to an observer, and aborts on a block
// it did not hand out or on a Release it never matched.
#include "heurap_host/allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "oru/result_codes.h"

namespace {

using heurap::host::Allocator;

// Puts the test allocator through short, known call sequences and compares its counters, histories
// and events with exact values. Each test has its own allocator, so counts start from zero and one
// test's blocks or failures cannot reach another. The normal paths are read back through the
// counters, while misuse ends the process and is therefore run in death tests.
TEST(HostAllocator, CountsLiveBlocksAndBytes) {
    Allocator allocator;
    void* a = allocator.Allocate(10);
    // A request for zero bytes still yields a block with an address of its own: it adds one to the
    // live blocks and nothing to the live bytes.
    void* b = allocator.Allocate(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(allocator.LiveBlocks(), 2u);
    EXPECT_EQ(allocator.LiveBytes(), 10u);
    allocator.Free(a);
    EXPECT_EQ(allocator.LiveBlocks(), 1u);
    EXPECT_EQ(allocator.LiveBytes(), 0u);
    allocator.Free(b);
    // Freeing null is accepted and not counted, which is why FreeCalls stays at two.
    allocator.Free(nullptr);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
    EXPECT_EQ(allocator.AllocateCalls(), 2u);
    EXPECT_EQ(allocator.FreeCalls(), 2u);
    // The sizes are a history in call order, so freeing a block does not remove its entry.
    EXPECT_EQ(allocator.AllocationSizes(), (std::vector<std::size_t>{10, 0}));
}

TEST(HostAllocator, FailsTheNthAllocationAndEveryLaterOne) {
    Allocator allocator;
    void* before = allocator.Allocate(4);  // counting starts at FailFrom, not at construction
    // From here the first request succeeds and the second starts the failures: the requests for 5
    // and 6 bytes and the Reallocate make three.
    allocator.FailFrom(2);
    void* first = allocator.Allocate(4);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(allocator.Allocate(5), nullptr);
    EXPECT_EQ(allocator.Allocate(6), nullptr);
    EXPECT_EQ(allocator.Reallocate(first, 8), nullptr) << "Reallocate counts as an allocation";
    EXPECT_EQ(allocator.FailedAllocations(), 3u);
    EXPECT_EQ(allocator.LiveBlocks(), 2u) << "a failed Reallocate keeps the old block";
    // Zero switches the failures off again.
    allocator.FailFrom(0);
    void* after = allocator.Allocate(7);
    EXPECT_NE(after, nullptr);
    EXPECT_EQ(allocator.AllocationSizes(), (std::vector<std::size_t>{4, 4, 7})) << "only the blocks handed out";
    allocator.Free(before);
    allocator.Free(first);
    allocator.Free(after);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST(HostAllocator, ObserverSeesReferencesAndFreesUntilRemoved) {
    using Event = heurap::host::ObjectEvent;
    Allocator allocator;
    std::vector<std::pair<Event, int>> seen;
    allocator.SetReferenceObserver([&seen](Event event, int references) { seen.emplace_back(event, references); });
    allocator.AddRef();
    allocator.AddRef();
    void* block = allocator.Allocate(4);
    // Two references minus one leaves 1, and the Free that follows reports that same 1: its event
    // carries the reference count, not anything about the block.
    allocator.Release();
    allocator.Free(block);
    // A null Free raises no event, just as the Allocate above raised none.
    allocator.Free(nullptr);
    // An empty observer removes the old one, so the last Release, down to zero, is missing from
    // the expected list.
    allocator.SetReferenceObserver({});
    allocator.Release();
    EXPECT_EQ(seen, (std::vector<std::pair<Event, int>>{
                        {Event::AddRef, 1}, {Event::AddRef, 2}, {Event::Release, 1}, {Event::Free, 1}}));
}

TEST(HostAllocator, ReallocateKeepsContent) {
    Allocator allocator;
    auto* block = static_cast<char*>(allocator.Allocate(4));
    std::memcpy(block, "abcd", 4);
    auto* moved = static_cast<char*>(allocator.Reallocate(block, 16));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(std::memcmp(moved, "abcd", 4), 0);
    EXPECT_EQ(allocator.LiveBlocks(), 1u);
    // The new size replaces the old one: 16 live bytes, not 4 + 16, in a single block.
    EXPECT_EQ(allocator.LiveBytes(), 16u);
    allocator.Free(moved);
}

TEST(HostAllocator, AnswersItsInterfacesAndCountsReferences) {
    Allocator allocator;
    // Starting from a non-null value shows that a refused query stores null itself.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(allocator.QueryInterface(oru::IAllocator::IID, &out), oru::result::Ok);
    EXPECT_EQ(out, static_cast<oru::IAllocator*>(&allocator));
    EXPECT_EQ(allocator.QueryInterface(oru::IObject::IID, &out), oru::result::Ok);
    // Both successful queries added a reference, and the refused one did not.
    EXPECT_EQ(allocator.References(), 2);
    EXPECT_EQ(allocator.QueryInterface(0x6ef3329bu, &out), oru::result::NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(allocator.QueryInterface(0, nullptr), oru::result::InvalidArgument);
    // Release returns the references that remain, here 1 and then 0.
    EXPECT_EQ(allocator.Release(), 1);
    EXPECT_EQ(allocator.Release(), 0);
}

TEST(HostAllocatorDeathTest, AbortsOnForeignFreeAndOverRelease) {
    // In this style the child process runs the test binary anew up to the death statement, instead
    // of continuing from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int not_a_block = 0;
    EXPECT_DEATH(
        {
            Allocator allocator;
            allocator.Free(&not_a_block);
        },
        "Free of a block it did not hand out");
    // After the first Free the address is no longer a live block, so the second is reported just
    // like a foreign pointer.
    EXPECT_DEATH(
        {
            Allocator allocator;
            void* block = allocator.Allocate(1);
            allocator.Free(block);
            allocator.Free(block);
        },
        "Free of a block it did not hand out");
    EXPECT_DEATH(
        {
            Allocator allocator;
            allocator.Reallocate(&not_a_block, 8);
        },
        "Reallocate of a block it did not hand out");
    // A new allocator has no references, so the first Release is already one too many.
    EXPECT_DEATH(
        {
            Allocator allocator;
            allocator.Release();
        },
        "Release without a matching reference");
}

}  // namespace
