// The trace bridge when the process heap fails: a failed Get leaves nothing
// installed and nothing referenced; a dying holder that cannot make a null
// logger still takes its logger (and the host tracer) out of the facade.
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

#include <new>

#include <gtest/gtest.h>

#include "heurap_host/tracer.h"
#include "host/heapfail/failing_malloc.h"
#include "trace/trace.h"

namespace {

using cf::services::anti_phishing::heuristic::g_TraceHolderInstance;
using cf::services::anti_phishing::heuristic::TracerHolder;

TEST(TracerHolderHeapfailTest, FailedGetLeavesEverythingAsItWas) {
    for (bool fail_later : {false, true}) {
        heurap::host::Tracer tracer;
        const oru::objptr_t<oru::ITracer> ref(&tracer);
        std::size_t n = 1;
        for (;; ++n) {
            SCOPED_TRACE(::testing::Message() << "allocation " << n << (fail_later ? " and later" : ""));
            bool thrown = false;
            heapfail::Arm(n, fail_later);
            try {
                const auto holder = TracerHolder::Get(ref);
                heapfail::Disarm();
                EXPECT_TRUE(ap::trc::tracer(ap::TraceLoggerI::info));
            } catch (const std::bad_alloc&) {
                heapfail::Disarm();
                thrown = true;
            }
            if (!heapfail::Triggered()) {
                EXPECT_FALSE(thrown);
                break;
            }
            EXPECT_TRUE(thrown);
            EXPECT_TRUE(g_TraceHolderInstance.expired());
            EXPECT_FALSE(ap::trc::tracer(ap::TraceLoggerI::info));
            EXPECT_EQ(tracer.References(), 1);  // only the test's own
            const std::size_t lines = tracer.MessageCount();
            ap::trc::tracer << L"dropped" << ap::trc::endl;
            EXPECT_EQ(tracer.MessageCount(), lines);
        }
        EXPECT_GT(n, 2u);
        // A holder destroyed inside Get without memory for its null logger
        // says so at level 300 (only when later allocations fail too).
        EXPECT_EQ(tracer.MessageCount() > 0, fail_later);
        for (const auto& message : tracer.Messages()) {
            EXPECT_EQ(message.level, 300u);
            EXPECT_EQ(message.text, "~TracerHolder, ap::set_trace_logger exception: std::bad_alloc");
        }
    }
}

TEST(TracerHolderHeapfailTest, ResetWithoutMemoryStillRemovesTheLogger) {
    heurap::host::Tracer tracer;
    {
        auto holder = TracerHolder::Get(oru::objptr_t<oru::ITracer>(&tracer));
        heapfail::Window window(1, true);
        holder.reset();
    }
    EXPECT_EQ(tracer.References(), 0);
    EXPECT_FALSE(ap::trc::tracer(ap::TraceLoggerI::info));
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 300u);
    EXPECT_EQ(messages[0].text, "~TracerHolder, ap::set_trace_logger exception: std::bad_alloc");

    // The facade works on afterwards.
    const auto again = TracerHolder::Get(oru::objptr_t<oru::ITracer>(&tracer));
    EXPECT_TRUE(ap::trc::tracer(ap::TraceLoggerI::info));
}

}  // namespace
