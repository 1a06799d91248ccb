// Process-heap exhaustion along the road through the shared library: the
// 1st, 2nd, ... allocation the module makes from the process heap fails
// (the malloc replacement of this program; the host's own bookkeeping uses
// another heap), one at a time, until the operation completes.
#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "tests/road/road.h"
#include "tests/road/road_check.h"
#include "tests/support/heapfail/failing_malloc.h"

namespace {

using heurap::host::Describe;
using heurap::host::Host;
using heurap::host::HostCounts;

class RoadHeapfailTest : public ::testing::Test {
protected:
    void SetUp() override { road::LoadModule(loader); }

    // Runs `operation` with the n-th process-heap allocation failing, for
    // n = 1, 2, ... until it completes; each step must report the failure
    // (checked by `expect`) and leave no block, reference or object behind.
    template <class Operation, class Expect>
    void Sweep(Operation operation, Expect expect) {
        for (std::size_t n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message() << "process-heap allocation " << n);
            Host host;
            const HostCounts start = host.Counts();
            heapfail::Arm(n);
            const road::RoadOutcome outcome = operation(host);
            heapfail::Disarm();
            const bool triggered = heapfail::Triggered();
            EXPECT_TRUE(outcome.breaches.empty()) << outcome.breaches.front();
            expect(outcome, host.tracer.Messages(), triggered);
            EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
            EXPECT_EQ(loader.CanUnloadModule()(), 0);
            if (!triggered) {
                EXPECT_EQ(outcome.code, 0) << outcome.failed_step;
                break;
            }
            ASSERT_LT(n, 500u) << "the sweep does not end";
        }
    }

    heurap::host::ModuleLoader loader;
};

TEST_F(RoadHeapfailTest, FactoryCreation) {
    Sweep(
        [this](Host& host) {
            road::RoadOutcome outcome;
            oru::objptr_t<IAntiPhishingServiceFactory> factory;
            outcome.code = road::CreateFactory(loader.GetObjectFactory(), &host.locator, &factory);
            if (outcome.code < 0) outcome.failed_step = "CreateInstance";
            if ((outcome.code < 0) == static_cast<bool>(factory)) outcome.breaches.push_back("factory out-value");
            return outcome;
        },
        [](const road::RoadOutcome& outcome, const std::vector<heurap::host::TraceMessage>& messages,
           bool triggered) {
            // Creation writes nothing; its failures (and a failed reset of the
            // analysis library's logger at the release) write level-300 lines.
            if (triggered && outcome.code == 0) {
                for (const auto& message : messages)
                    EXPECT_NE(message.text.find("~TracerHolder"), std::string::npos) << message.text;
            } else {
                EXPECT_EQ(messages.empty(), outcome.code == 0);
            }
            for (const auto& message : messages) EXPECT_EQ(message.level, 300u) << message.text;
            if (outcome.code < 0) {
                EXPECT_EQ(outcome.code, static_cast<int>(0x80000041u));
            }
        });
}

TEST_F(RoadHeapfailTest, WholeRoad) {
    Sweep([this](Host& host) { return road::RunRoad(loader.GetObjectFactory(), &host.locator, &host.io); },
          [](const road::RoadOutcome& outcome, const std::vector<heurap::host::TraceMessage>& messages, bool) {
              road::ExpectRoadLines(outcome, messages, /*allow_reset_line=*/true);
              if (outcome.code < 0) {
                  EXPECT_EQ(outcome.code, static_cast<int>(0x80000041u)) << outcome.failed_step;
              }
          });
}

}  // namespace
