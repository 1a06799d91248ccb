// TracerSocks against the strict host tracer, which hands out exact-size
// blocks with guards and moves and poisons the buffer on every enlargement:
// the prefix arithmetic, refused and impossible requests, and every creation
// failure.
#include "content_filtering/internal/helpers/tracer/tracer_socks.h"

#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "heurap_host/host.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/trace/trace_statement.h"
#include "tests/support/host_leak_test.h"

namespace {

using heurap::host::LookupAnswer;
using heurap::host::TraceCall;

const std::string kPrefix = "anti_phishing_service\t";
constexpr unsigned P = 22;
constexpr int kNotImplemented = static_cast<int>(0x80000043u);

class TracerSocksTest : public test_support::HostLeakTest {
protected:
    void SetUp() override {
        HostLeakTest::SetUp();
        m_socks = cf::TracerSocks::Create(&m_host.locator, "anti_phishing_service", '\t');
    }
    void TearDown() override {
        m_socks.reset();
        HostLeakTest::TearDown();
        EXPECT_TRUE(m_host.tracer.Faults().empty()) << m_host.tracer.Faults().front();
    }

    oru::objptr_t<oru::ITracer> m_socks;
};

TEST_F(TracerSocksTest, MessageArrivesBehindThePrefixWithPMoreBytesAsked) {
    const std::string message(20, 'm');
    ORU_TRACE(m_socks, oru::ITracer::Info) << message;

    const auto messages = m_host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 700u);
    EXPECT_EQ(messages[0].sizes, (std::vector<unsigned>{534}));
    EXPECT_EQ(messages[0].text.size(), 42u);
    EXPECT_EQ(messages[0].text, kPrefix + message);
}

TEST_F(TracerSocksTest, EnlargementReachesTheHostAsSizePlusPWithTheHostsOwnBlock) {
    char* buffer = nullptr;
    ASSERT_EQ(m_socks->PrepareMsg(oru::ITracer::Debug, &buffer, 512), 0);
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 'a', 512);
    char* const before = buffer;

    // The strict host reports a fault unless the enlargement names the very
    // block it handed out, that is, the caller's buffer moved back by 22.
    ASSERT_EQ(m_socks->PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, 1024), 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_NE(buffer, before);  // the host moved the content
    EXPECT_EQ(std::string(buffer, 512), std::string(512, 'a'));
    std::memset(buffer + 512, 'b', 512);
    EXPECT_EQ(m_socks->TraceMsg(buffer, 1024), 0);

    const auto messages = m_host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sizes, (std::vector<unsigned>{534, 1046}));
    EXPECT_EQ(messages[0].text, kPrefix + std::string(512, 'a') + std::string(512, 'b'));
}

TEST_F(TracerSocksTest, LongStatementThroughTheStreamKeepsEveryByte) {
    const std::string first(500, 'x'), second(100, 'y');
    ORU_TRACE(m_socks, oru::ITracer::Debug) << first << second;

    const auto messages = m_host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].sizes, (std::vector<unsigned>{534, 1046}));
    EXPECT_EQ(messages[0].text, kPrefix + first + second);
}

// A host refuses an enlargement with a failure or with a positive result;
// either way it leaves its block where it was, and the caller's buffer must
// stay behind the prefix (else the prefix lands 22 bytes before the block).
class TracerSocksRefusalTest : public TracerSocksTest, public ::testing::WithParamInterface<int> {};

TEST_P(TracerSocksRefusalTest, RefusedEnlargementLeavesTheBufferBehindThePrefix) {
    const int refusal = GetParam();
    m_host.tracer.RefuseEnlargements(refusal);
    char* buffer = nullptr;
    ASSERT_EQ(m_socks->PrepareMsg(oru::ITracer::Debug, &buffer, 512), 0);
    char* const before = buffer;
    std::memcpy(buffer, "kept", 4);

    EXPECT_EQ(m_socks->PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, 1024), refusal);
    EXPECT_EQ(buffer, before);
    // Submitting the buffer the host left writes the prefix into the host's
    // block, not before it.
    EXPECT_EQ(m_socks->TraceMsg(buffer, 4), 0);

    // Through the stream: the refused piece is dropped, the prefix still
    // arrives in place.
    ORU_TRACE(m_socks, oru::ITracer::Debug) << std::string(600, 'z');

    const auto messages = m_host.tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, kPrefix + "kept");
    EXPECT_EQ(messages[1].sizes, (std::vector<unsigned>{534, 1046}));
    EXPECT_EQ(messages[1].text, kPrefix);
}

INSTANTIATE_TEST_SUITE_P(FailureAndPositive, TracerSocksRefusalTest,
                         ::testing::Values(static_cast<int>(0x80000041u), 1));

TEST_F(TracerSocksTest, SizeThatCannotTakeThePrefixIsRefusedWithoutTheHost) {
    const std::size_t calls = m_host.tracer.CallCount();
    char* buffer = nullptr;
    EXPECT_EQ(m_socks->PrepareMsg(oru::ITracer::Debug, &buffer, UINT_MAX - P + 1), static_cast<int>(0x80000046u));
    EXPECT_EQ(buffer, nullptr);

    ASSERT_EQ(m_socks->PrepareMsg(oru::ITracer::Debug, &buffer, 512), 0);
    char* const held = buffer;
    EXPECT_EQ(m_socks->PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, UINT_MAX), static_cast<int>(0x80000046u));
    EXPECT_EQ(buffer, held);
    EXPECT_EQ(m_host.tracer.CallCount(), calls + 1);
    m_socks->TraceMsg(buffer, 0);
    EXPECT_EQ(m_host.tracer.Messages().back().text, kPrefix);
}

TEST_F(TracerSocksTest, DeclinedLevelAndNullBuffersPassThrough) {
    char* buffer = nullptr;
    m_host.tracer.SetMaxLevel(oru::ITracer::Warning);
    EXPECT_EQ(m_socks->PrepareMsg(oru::ITracer::Debug, &buffer, 512), 1);
    EXPECT_EQ(buffer, nullptr);

    // A host that reports success without a buffer: the buffer stays null.
    m_host.tracer.FailPrepareMsg(0);
    EXPECT_EQ(m_socks->PrepareMsg(oru::ITracer::Error, &buffer, 512), 0);
    EXPECT_EQ(buffer, nullptr);
    m_host.tracer.AcceptPrepareMsg();

    // A null buffer reaches the host as null with the length unchanged.
    m_socks->TraceMsg(nullptr, 7);
    const TraceCall last = m_host.tracer.Calls().back();
    EXPECT_EQ(last.kind, TraceCall::Kind::Trace);
    EXPECT_TRUE(last.null_buffer);
    EXPECT_EQ(last.size, 7u);
    m_host.tracer.ClearRecords();  // the host counts the null buffer as a fault
}

TEST_F(TracerSocksTest, AnswersItsTwoInterfacesOnly) {
    for (unsigned iid : {0u, oru::ITracer::IID}) {
        void* out = nullptr;
        EXPECT_EQ(m_socks->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<void*>(m_socks.get()));
        static_cast<oru::ITracer*>(out)->Release();
    }
    for (unsigned iid : {oru::IAllocator::IID, 0xfa0ce748u}) {
        void* out = &out;
        EXPECT_EQ(m_socks->QueryInterface(iid, &out), static_cast<int>(0x80000001u));
        EXPECT_EQ(out, nullptr);
    }
}

TEST(TracerSocksPrefixTest, TwoCharacterPrefixAddsThreeBytes) {
    heurap::host::Host host;
    {
        const auto socks = cf::TracerSocks::Create(&host.locator, "ab", ':');
        ORU_TRACE(socks, oru::ITracer::Warning) << "xyz";
    }
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 500u);
    EXPECT_EQ(messages[0].sizes, (std::vector<unsigned>{515}));
    EXPECT_EQ(messages[0].text, "ab:xyz");
}

TEST(TracerSocksPrefixTest, HostWithoutATracerMakesItDeclineEverything) {
    heurap::host::Host host;
    const heurap::host::HostCounts before = host.Counts();
    host.locator.SetAnswer(oru::ITracer::IID, LookupAnswer::SucceedWithNull, 0, 1);
    {
        const auto socks = cf::TracerSocks::Create(&host.locator, "p", '\t');
        char* buffer = nullptr;
        EXPECT_EQ(socks->PrepareMsg(oru::ITracer::Error, &buffer, 512), static_cast<int>(0x80000042u));
        EXPECT_EQ(buffer, nullptr);
        // An enlargement, a request too large for 32 bits and a null buffer
        // pointer are declined the same way, the buffer left as given.
        char block[8];
        buffer = block + 4;
        EXPECT_EQ(socks->PrepareMsg(oru::ITracer::Error, &buffer, 1000), static_cast<int>(0x80000042u));
        EXPECT_EQ(buffer, block + 4);
        EXPECT_EQ(socks->PrepareMsg(oru::ITracer::Error, &buffer, 0xFFFFFFFFu), static_cast<int>(0x80000042u));
        EXPECT_EQ(buffer, block + 4);
        EXPECT_EQ(socks->PrepareMsg(oru::ITracer::Error, nullptr, 512), static_cast<int>(0x80000042u));
        char byte = 'x';
        EXPECT_EQ(socks->TraceMsg(&byte, 1), static_cast<int>(0x80000042u));
        EXPECT_EQ(byte, 'x');
    }
    EXPECT_EQ(host.tracer.CallCount(), 0u);
    EXPECT_EQ(host.Counts(), before);
}

// Without a host tracer, TraceMsg writes nothing anywhere: not the prefix
// before the caller's buffer, not a byte of the buffer or after it.
TEST(TracerSocksPrefixTest, HostWithoutATracerLeavesEveryByteAroundTheBuffer) {
    heurap::host::Host host;
    host.locator.SetAnswer(oru::ITracer::IID, LookupAnswer::SucceedWithNull, 0, 1);
    const auto socks = cf::TracerSocks::Create(&host.locator, "anti_phishing_service", '\t');
    char block[96];
    std::memset(block, 0x5A, sizeof block);
    const std::string before(block, sizeof block);
    for (unsigned length : {0u, 1u, 16u}) {
        EXPECT_EQ(socks->TraceMsg(block + 48, length), static_cast<int>(0x80000042u));
        EXPECT_EQ(std::string(block, sizeof block), before) << length;
    }
    EXPECT_EQ(host.tracer.CallCount(), 0u);
}

// Creation failures: what is thrown, the level-300 line, and nothing left.
using TracerSocksCreateTest = test_support::HostLeakTest;

TEST_F(TracerSocksCreateTest, MissingPrefixRaisesLogicError) {
    for (const char* prefix : {static_cast<const char*>(nullptr), ""}) {
        try {
            cf::TracerSocks::Create(&m_host.locator, prefix, '\t');
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            ASSERT_EQ(typeid(e), typeid(cf::helpers::LogicError));
            const std::string what = e.what();
            const std::string location =
                "content_filtering/internal/helpers/tracer/tracer_socks(45): Throw in function Create\n";
            EXPECT_EQ(what.rfind(location, 0), 0u) << what;
            EXPECT_NE(what.find("] = What do you need these socks for without prefix?\n"), std::string::npos) << what;
            EXPECT_NE(what.find("] = -2147483578\n"), std::string::npos) << what;
        }
    }
    EXPECT_EQ(m_host.locator.Lookups(), 0u);
}

TEST_F(TracerSocksCreateTest, StrategyLookupFailureBecomesTheCreateFailedSystemException) {
    for (unsigned iid : {oru::IAllocator::IID, oru::ITracer::IID}) {
        SCOPED_TRACE(iid);
        m_host.tracer.ClearRecords();
        m_host.locator.SetAnswer(iid, LookupAnswer::Fail, kNotImplemented);
        try {
            cf::TracerSocks::Create(&m_host.locator, "p", '\t');
            ADD_FAILURE() << "nothing thrown";
        } catch (const oru::SystemException& e) {
            EXPECT_EQ(typeid(e), typeid(oru::SystemException));
            EXPECT_STREQ(e.File(), "content_filtering/internal/helpers/tracer/tracer_socks");
            EXPECT_EQ(e.Line(), 51);
            EXPECT_EQ(e.Code(), kNotImplemented);
            EXPECT_EQ(std::u16string(e.Description().data(), e.Description().length()),
                      u"TracerSocks:: Create() failed to create an object");
        }
        m_host.locator.ServeAll();
        if (iid == oru::IAllocator::IID) {
            const auto messages = m_host.tracer.Messages();
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].level, 300u);
            EXPECT_EQ(messages[0].text.rfind("Exception during object construction: GetInterfaceException - ", 0), 0u)
                << messages[0].text;
        } else {
            // ManageException's own tracer lookup fails too: no line.
            EXPECT_EQ(m_host.tracer.MessageCount(), 0u);
        }
    }
}

TEST_F(TracerSocksCreateTest, WrappedTracerLookupFailureIsTheLookupsGetInterfaceException) {
    // The strategy's tracer lookup is served, the wrapper's own fails.
    m_host.locator.SetAnswer(oru::ITracer::IID, LookupAnswer::Fail, kNotImplemented, 1);
    try {
        cf::TracerSocks::Create(&m_host.locator, "p", '\t');
        ADD_FAILURE() << "nothing thrown";
    } catch (const oru::GetInterfaceException& e) {
        EXPECT_EQ(typeid(e), typeid(oru::GetInterfaceException));
        EXPECT_STREQ(e.File(), "oru/rtl/error_handling/../objclient");
        EXPECT_EQ(e.Line(), 104);
        EXPECT_EQ(e.Code(), kNotImplemented);
        EXPECT_EQ(e.Iid(), oru::ITracer::IID);
    }
    m_host.locator.ServeAll();
}

}  // namespace
