// Creating the two wrappers when the n-th process-heap allocation fails (and,
// separately, every one from the n-th on): each attempt throws, writes at
// most its level-300 line, and leaves no object, no reference and no block
// of the host behind.
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "content_filtering/internal/helpers/service_locator/service_locator_socks.h"
#include "content_filtering/internal/helpers/tracer/tracer_socks.h"
#include "heurap_host/host.h"
#include "host/heapfail/failing_malloc.h"
#include "oru/exception/result_code_exceptions.h"
#include "tests/support/live_objects.h"

namespace {

constexpr int kOutOfMemory = static_cast<int>(0x80000041u);

using test_support::LiveObjects;

// Runs `create` with the n-th allocation failing for n = 1, 2, ... until it
// succeeds; checks every failed attempt. Returns the number of allocations
// the successful creation made.
template <class Create>
std::size_t Sweep(heurap::host::Host& host, int system_line, Create create) {
    const heurap::host::HostCounts before = host.Counts();
    const int live = LiveObjects();
    std::size_t n = 1;
    for (bool fail_later : {false, true}) {
        for (n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message() << "allocation " << n << (fail_later ? " and later" : ""));
            host.tracer.ClearRecords();
            bool thrown = false;
            heapfail::Arm(n, fail_later);
            try {
                const auto object = create();
                heapfail::Disarm();
            } catch (const oru::SystemException& e) {
                heapfail::Disarm();
                thrown = true;
                EXPECT_EQ(e.Line(), system_line);
                EXPECT_EQ(e.Code(), kOutOfMemory);
            } catch (const std::bad_alloc&) {
                heapfail::Disarm();
                thrown = true;
            }
            const bool triggered = heapfail::Triggered();
            EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());
            EXPECT_EQ(LiveObjects(), live);
            EXPECT_TRUE(host.tracer.Faults().empty());
            EXPECT_EQ(host.tracer.OpenMessages(), 0u);
            for (const auto& message : host.tracer.Messages()) {
                EXPECT_EQ(message.level, 300u);
                EXPECT_EQ(message.text.rfind("Exception during object construction: ", 0), 0u) << message.text;
            }
            if (!triggered) {
                EXPECT_FALSE(thrown);
                break;
            }
            EXPECT_TRUE(thrown);
        }
    }
    return n;
}

TEST(WrapperCreationHeapfailTest, TracerSocks) {
    heurap::host::Host host;
    // A prefix long enough to leave the string's inline storage.
    const std::size_t allocations =
        Sweep(host, 51, [&] { return cf::TracerSocks::Create(&host.locator, "anti_phishing_service", '\t'); });
    EXPECT_GT(allocations, 2u);
}

TEST(WrapperCreationHeapfailTest, ServiceLocatorSocks) {
    heurap::host::Host host;
    const auto tracer = cf::TracerSocks::Create(&host.locator, "p", '\t');
    const std::size_t allocations =
        Sweep(host, 50, [&] { return cf::ServiceLocatorSocks<oru::ITracer>::Create(&host.locator, tracer.get()); });
    EXPECT_GT(allocations, 1u);
}

}  // namespace
