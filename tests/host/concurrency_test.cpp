// The host objects are used by modules from many threads at once: every
// message stays whole, every count adds up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "heurap_host/host.h"
#include "heurap_host/quiet_tracer.h"

namespace {

// Starts kThreads threads on one shared host object, joins them, and only then reads the totals,
// when nothing can change them any more. In the first test each round looks up the tracer, writes
// a message in two steps and takes and frees a block; the digit in the text ties a message to its
// thread. The second test fills the quiet tracer's buffers with one letter per thread to show that
// they stay apart.
constexpr int kThreads = 8;
constexpr int kRounds = 200;

TEST(HostConcurrency, ThreadsTraceAllocateAndLookUpAtOnce) {
    heurap::host::Host host;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&host, t] {
            const std::string text = "thread " + std::to_string(t) + " line";
            for (int i = 0; i < kRounds; ++i) {
                void* out = nullptr;
                // A failed lookup skips the round, and the exact totals after the join then come
                // out short.
                if (host.locator.GetInterface(oru::ITracer::IID, 0, &out) != 0) continue;
                auto* tracer = static_cast<oru::ITracer*>(out);
                char* buffer = nullptr;
                if (tracer->PrepareMsg(800, &buffer, 4) == 0) {
                    std::memcpy(buffer, text.data(), 4);
                    // This call extends the message begun above to its full length and may move
                    // the buffer, so the rest is copied behind the first four bytes of the pointer
                    // it returns.
                    if (tracer->PrepareMsg(1000, &buffer, static_cast<unsigned>(text.size())) == 0) {
                        std::memcpy(buffer + 4, text.data() + 4, text.size() - 4);
                        tracer->TraceMsg(buffer, static_cast<unsigned>(text.size()));
                    }
                }
                // Returns the reference that GetInterface handed out with the tracer.
                tracer->Release();
                void* block = host.allocator.Allocate(16 + t);
                host.allocator.Free(block);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    // A fresh host serves as the reference: equal counts mean that references and blocks were all
    // given back.
    EXPECT_EQ(host.Counts(), heurap::host::Host().Counts()) << heurap::host::Describe(host.Counts());
    EXPECT_TRUE(host.tracer.Faults().empty());
    EXPECT_EQ(host.allocator.AllocateCalls(), static_cast<std::size_t>(kThreads * kRounds));
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kRounds));
    std::vector<int> per_thread(kThreads, 0);
    for (const auto& message : messages) {
        // "thread " is seven characters long, so index 7 holds the thread's digit, and '3' - '0'
        // gives 3. This works for one digit only, so kThreads may not exceed ten.
        const int t = message.text[7] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(message.text, "thread " + std::to_string(t) + " line");
        ++per_thread[t];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(per_thread[t], kRounds) << t;
}

TEST(HostConcurrency, QuietTracerGivesEachThreadItsOwnBuffer) {
    heurap::host::QuietTracer tracer;
    std::vector<char*> buffers(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&tracer, &buffers, t] {
            for (int i = 0; i < kRounds; ++i) {
                char* buffer = nullptr;
                ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 64), 0);
                std::memset(buffer, 'a' + t, 64);
                // If two threads shared a buffer, another thread's letter could turn up between
                // the fill and this check.
                for (int j = 0; j < 64; ++j) ASSERT_EQ(buffer[j], 'a' + t);
                tracer.TraceMsg(buffer, 64);
                buffers[t] = buffer;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t) EXPECT_NE(buffers[t], buffers[0]);
}

}  // namespace
