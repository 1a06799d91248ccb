// oru::CriticalSection: recursive for its holder, exclusive for others.

#include <atomic>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "oru/sync/critical_section.h"

namespace {

// Probes the lock from a second thread, because the holder itself could lock again and would learn
// nothing. The other test lets two threads compete for one counter.
TEST(CriticalSection, TheHolderMayLockAgainAndOthersWaitUntilTheLastUnlock) {
    oru::CriticalSection section;
    std::lock_guard<oru::CriticalSection> outer(section);
    {
        std::lock_guard<oru::CriticalSection> inner(section);  // does not deadlock
    }
    // Starts as true, so the check passes only if the thread stored a failed attempt.
    std::atomic<bool> other_got_it{true};
    std::thread([&] {
        other_got_it = section.try_lock();
        if (other_got_it) section.unlock();
    }).join();
    EXPECT_FALSE(other_got_it) << "still held once after the inner unlock";
}

TEST(CriticalSection, SerialisesIncrements) {
    oru::CriticalSection section;
    // Not atomic: the lock alone keeps increments from being lost.
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 10000; ++i) {
            std::lock_guard<oru::CriticalSection> guard(section);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 20000);
}

}  // namespace
