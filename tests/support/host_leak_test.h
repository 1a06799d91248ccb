// A test over one host double that expects, at its end, the host's counts
// (references, blocks) and the module's live-object count to be back where
// they were when it began: whatever the test made, it released.
#pragma once

#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "tests/support/live_objects.h"

namespace test_support {

class HostLeakTest : public ::testing::Test {
protected:
    // A fixture that extends these calls its own work after SetUp and before
    // TearDown.
    void SetUp() override {
        m_live = LiveObjects();
        m_before = m_host.Counts();
    }
    void TearDown() override {
        EXPECT_EQ(m_host.Counts(), m_before) << heurap::host::Describe(m_host.Counts());
        EXPECT_EQ(LiveObjects(), m_live);
    }

    heurap::host::Host m_host;
    heurap::host::HostCounts m_before;
    int m_live = 0;
};

}  // namespace test_support
