// The factory's second construction step when the process heap fails: the
// bridge cannot be had, and the dispatcher reports it under the step's name.
#include "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"
#include "heurap_host/host.h"
#include "host/heapfail/failing_malloc.h"
#include "tests/road/road.h"

namespace {

using cf::services::anti_phishing::heuristic::AntiPhishingFactory;
using cf::services::anti_phishing::heuristic::g_TraceHolderInstance;

// The factory without the object model around it, so that its steps can be
// called one by one.
struct Probe : AntiPhishingFactory {
    using AntiPhishingFactory::AntiPhishingFactory;
    // The counts are constants because the probe is a local object: the enclosing scope ends its
    // life, and no Release may delete it.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int QueryInterface(unsigned, void**) override { return static_cast<int>(0x80000001u); }
};

TEST(AntiPhishingFactoryHeapfailTest, FinalConstructWithoutMemoryIsDispatchedUnderItsName) {
    heurap::host::Host host;
    const heurap::host::HostCounts start = host.Counts();
    {
        Probe factory(&host.locator);
        // Taken after construction, so a failed step is compared with a factory that already holds
        // its own references.
        const heurap::host::HostCounts built = host.Counts();
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message() << "allocation " << n);
            host.tracer.ClearRecords();
            heapfail::Arm(n);
            const int code = factory.FinalConstruct();
            // Disarmed before any check runs, because the checks and the message copies allocate
            // too. Triggered still tells afterwards whether the armed allocation was reached.
            heapfail::Disarm();
            // If the step makes k allocations, n = 1 to k each fail one of them, and n = k + 1
            // runs through untouched and ends the sweep.
            if (!heapfail::Triggered()) {
                EXPECT_EQ(code, 0);
                EXPECT_FALSE(g_TraceHolderInstance.expired());
                EXPECT_EQ(host.tracer.MessageCount(), 0u);
                // Shows that at least one allocation really was made to fail.
                EXPECT_GT(n, 1u);
                factory.FinalRelease();
                break;
            }
            EXPECT_EQ(code, static_cast<int>(0x80000041u));
            EXPECT_TRUE(g_TraceHolderInstance.expired());
            const auto messages = host.tracer.Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].level, 300u);
            EXPECT_EQ(messages[0].text, road::kPrefix + "FinalConstruct: Not enough memory std::bad_alloc");
            // The same factory serves the next n, so a failed step must leave it exactly as
            // constructed.
            EXPECT_EQ(host.Counts(), built) << heurap::host::Describe(host.Counts());
            ASSERT_LT(n, 50u) << "the sweep does not end";
        }
        EXPECT_TRUE(g_TraceHolderInstance.expired());
    }
    EXPECT_EQ(host.Counts(), start) << heurap::host::Describe(host.Counts());
}

}  // namespace
