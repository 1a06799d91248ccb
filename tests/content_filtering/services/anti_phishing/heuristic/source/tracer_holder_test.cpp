// The trace bridge: ApTraceLogger's level mapping and enabled test, and the
// life of the process-wide TracerHolder.
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content_filtering/internal/helpers/tracer/tracer_socks.h"
#include "heurap_host/host.h"
#include "heurap_host/tracer.h"
#include "oru/exception/failure_exceptions.h"
#include "tests/support/contract_interfaces.h"
#include "trace/trace.h"

namespace {

using cf::services::ApTraceLogger;
using cf::services::anti_phishing::heuristic::g_TraceHolderGuard;
using cf::services::anti_phishing::heuristic::g_TraceHolderInstance;
using cf::services::anti_phishing::heuristic::TracerHolder;
using Level = ap::TraceLoggerI::Level;

// Takes a reference of its own, so a temporary made here raises the tracer's count until the end
// of the calling statement; the tests that expect zero references rely on that.
oru::objptr_t<oru::ITracer> Ref(oru::ITracer* tracer) { return oru::objptr_t<oru::ITracer>(tracer); }

// Writes one line through the process-wide facade.
void Flush(const wchar_t* text, Level level) {
    // The level is set on the shared facade before the text is streamed; the endl on the next line
    // ends the line. With no holder alive the line is dropped.
    ap::trc::tracer.set_level(level);
    ap::trc::tracer << text << ap::trc::endl;
}

TEST(ApTraceLoggerTest, WritesTheLineBytesAtTheMappedLevel) {
    heurap::host::Tracer tracer(oru::ITracer::Debug);
    // Logger levels beside the host levels they must become: 0, 1 and 2 give 700, 500 and 800, and
    // anything else, such as 7 or the largest unsigned value, gives 300.
    const struct {
        unsigned level;
        unsigned host_level;
    } cases[] = {{0, 700}, {1, 500}, {2, 800}, {7, 300}, {0xFFFFFFFFu, 300}};
    {
        ApTraceLogger logger(&tracer);
        for (const auto& c : cases) {
            EXPECT_EQ(ApTraceLogger::HostLevel(Level(c.level)), c.host_level);
            logger.trace_line("abc", Level(c.level));
        }
        // The text carries its own length: a line with a zero byte inside must arrive as three
        // bytes, not be cut to "a".
        logger.trace_line(std::string("a\0b", 3), ap::TraceLoggerI::info);
    }
    const auto messages = tracer.Messages();
    // Five lines from the table plus the one with the zero byte.
    ASSERT_EQ(messages.size(), 6u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(messages[i].level, cases[i].host_level);
        // The first buffer asked for is 512 bytes even for a three-byte text, with nothing added
        // because this tracer is used without a prefix.
        EXPECT_EQ(messages[i].sizes.front(), 512u);
        EXPECT_EQ(messages[i].text, "abc");
    }
    EXPECT_EQ(messages[5].text, std::string("a\0b", 3));
    EXPECT_EQ(tracer.References(), 0);
}

// A level is enabled when its mapped number is not above the host's. With the host at Info,
// warning (500) and the unknown level 7 (300) pass, while debug (800) does not.
TEST(ApTraceLoggerTest, EnabledTestComparesWithTheHostsLevel) {
    heurap::host::Tracer tracer(oru::ITracer::Info);
    ApTraceLogger logger(&tracer);
    EXPECT_TRUE(logger.traces_is_enabled(ap::TraceLoggerI::info));
    EXPECT_TRUE(logger.traces_is_enabled(ap::TraceLoggerI::warning));
    EXPECT_FALSE(logger.traces_is_enabled(ap::TraceLoggerI::debug));
    EXPECT_TRUE(logger.traces_is_enabled(Level(7)));
    // Declined lines are not written.
    logger.trace_line("dropped", ap::TraceLoggerI::debug);
    EXPECT_EQ(tracer.MessageCount(), 0u);
}

// The level query is asked through its fourth operation after the three of
// every object, whatever slot the module's header gives it: the host here is
// written on declarations of its own.
TEST(ApTraceLoggerTest, LevelIsAskedInTheLevelQuerysOwnSlot) {
    if (HEURAP_CONTRACT_CALLS_CHECKED_BY_VPTR) GTEST_SKIP() << "calls across declarations stop the vptr check";
    // The two bases are separate subobjects, each with its own function table. The reserved
    // operations count their calls, so a level query sent to the wrong slot shows up in `reserved`
    // instead of passing unnoticed.
    struct SlotHost final : contract::Tracer, contract::LevelQuery {
        int asked = 0;
        int reserved = 0;
        // Constant counts suffice because the object lives on the test's stack and is not freed by
        // its last release.
        int AddRef() override { return 1; }
        int Release() override { return 1; }
        int QueryInterface(unsigned iid, void** out) override {
            // Other ids get a null pointer and a failure code. For the one id known here, the cast
            // below has to yield the LevelQuery base, whose address differs from that of the
            // Tracer base.
            if (iid != 0xfa0ce748u) return *out = nullptr, static_cast<int>(0x80000001u);
            *out = static_cast<contract::LevelQuery*>(this);
            return 0;
        }
        int PrepareMsg(unsigned, char**, unsigned) override { return 1; }
        int TraceMsg(char*, unsigned) override { return static_cast<int>(0x80000046u); }
        int Reserved0() override { return ++reserved, static_cast<int>(0x80000043u); }
        int Reserved1() override { return ++reserved, static_cast<int>(0x80000043u); }
        int Reserved2() override { return ++reserved, static_cast<int>(0x80000043u); }
        int GetTraceLevel(int* level) override {
            ++asked;
            *level = 700;
            return 0;
        }
    } host;
    // The inner cast picks the Tracer base first; only then is that address read as the module's
    // own interface, which works only if both declarations lay out their operations alike.
    ApTraceLogger logger(reinterpret_cast<oru::ITracer*>(static_cast<contract::Tracer*>(&host)));
    EXPECT_TRUE(logger.traces_is_enabled(ap::TraceLoggerI::info));
    EXPECT_FALSE(logger.traces_is_enabled(ap::TraceLoggerI::debug));
    // One question for each test of a level: the answer is not kept from the first call to the
    // second.
    EXPECT_EQ(host.asked, 2);
    EXPECT_EQ(host.reserved, 0);
}

// The host's level is a signed number: one that reads as negative enables
// nothing, although every mapped level is below it as an unsigned number.
TEST(ApTraceLoggerTest, EnabledTestIsASignedComparison) {
    // 300 is the lowest mapped level, so a host at 299 enables nothing. 0x7FFFFFFF is the largest
    // signed value and enables everything; one more, 0x80000000, reads as -2147483648, and even
    // 300 is above it.
    const struct {
        unsigned host_level;
        bool info, warning, debug, other;
    } cases[] = {
        {300, false, false, false, true},          {299, false, false, false, false},
        {500, false, true, false, true},           {800, true, true, true, true},
        {0x7FFFFFFFu, true, true, true, true},     {0x80000000u, false, false, false, false},
        {0xFFFFFFFFu, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host_level);
        heurap::host::Tracer tracer(c.host_level);
        ApTraceLogger logger(&tracer);
        EXPECT_EQ(logger.traces_is_enabled(ap::TraceLoggerI::info), c.info);
        EXPECT_EQ(logger.traces_is_enabled(ap::TraceLoggerI::warning), c.warning);
        EXPECT_EQ(logger.traces_is_enabled(ap::TraceLoggerI::debug), c.debug);
        EXPECT_EQ(logger.traces_is_enabled(Level(3)), c.other);
        EXPECT_EQ(logger.traces_is_enabled(Level(0xFFFFFFFFu)), c.other);
    }
}

TEST(ApTraceLoggerTest, WithoutALevelQueryEveryLevelIsDisabledButLinesAreWritten) {
    heurap::host::Tracer tracer(oru::ITracer::Debug);
    // Has to come before the logger is made, because the logger looks up the level query in its
    // constructor.
    tracer.AnswerLevelQuery(false);
    ApTraceLogger logger(&tracer);
    // Only the tracer itself is held; with a level query the count would be 2.
    EXPECT_EQ(tracer.References(), 1);
    for (unsigned level : {0u, 1u, 2u, 7u}) EXPECT_FALSE(logger.traces_is_enabled(Level(level))) << level;
    EXPECT_EQ(tracer.LevelQueries(), 0u);
    logger.trace_line("abc", ap::TraceLoggerI::warning);
    EXPECT_EQ(tracer.MessageCount(), 1u);
}

TEST(ApTraceLoggerTest, BehindTheTaggingTracerNoLevelIsEnabledAndLinesArrivePrefixed) {
    heurap::host::Host host;
    {
        const auto socks = cf::TracerSocks::Create(&host.locator, "anti_phishing_service", '\t');
        ApTraceLogger logger(socks.get());
        // The host's tracer sits behind the tagging one, and the logger gets no level query
        // through it, so even info reads as disabled. The warning line below is still written.
        EXPECT_FALSE(logger.traces_is_enabled(ap::TraceLoggerI::info));
        logger.trace_line("abc", ap::TraceLoggerI::warning);
    }
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 500u);
    EXPECT_EQ(messages[0].text, "anti_phishing_service\tabc");
}

TEST(ApTraceLoggerTest, HoldsTracerAndLevelQueryUntilDestroyed) {
    heurap::host::Tracer tracer;
    {
        ApTraceLogger logger(&tracer);
        EXPECT_EQ(tracer.References(), 2);  // the tracer and its level query
    }
    EXPECT_EQ(tracer.References(), 0);
}

// The constructor itself refuses null with a standard exception, unlike TracerHolder::Get, which
// fails its own check with CheckFailedException.
TEST(ApTraceLoggerTest, NullTracerIsAnInvalidArgument) {
    try {
        ApTraceLogger logger(nullptr);
        FAIL() << "nothing thrown";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "TraceLogger::TraceLogger: tracer is null");
    }
}

// Every test starts and must end with no live holder and the facade dropping
// lines.
class TracerHolderTest : public ::testing::Test {
protected:
    // A holder left over from elsewhere would keep its own tracer, and Get would then ignore the
    // one a test passes in, so the test body does not run in that case.
    void SetUp() override { ASSERT_TRUE(g_TraceHolderInstance.expired()); }
    void TearDown() override {
        EXPECT_TRUE(g_TraceHolderInstance.expired());
        EXPECT_FALSE(ap::trc::tracer(ap::TraceLoggerI::info));
        EXPECT_EQ(first.References(), 0);
        EXPECT_EQ(second.References(), 0);
    }

    // Members of the fixture, so they outlive the holders local to a test body and can still be
    // asked for their counts in TearDown.
    heurap::host::Tracer first;
    heurap::host::Tracer second;
};

TEST_F(TracerHolderTest, OneHolderIsSharedAndLinesGoToTheFirstTracer) {
    {
        const auto a = TracerHolder::Get(Ref(&first));
        EXPECT_TRUE(ap::trc::tracer(ap::TraceLoggerI::info));
        const auto b = TracerHolder::Get(Ref(&second));
        EXPECT_EQ(a, b);
        // The second tracer is not kept: while a holder lives, Get hands out another share of it
        // and drops its argument.
        EXPECT_EQ(second.References(), 0);
        Flush(L"abc", ap::TraceLoggerI::warning);
    }
    // Both shares ended with the block, so this line must reach neither tracer; the count of one
    // below proves it.
    Flush(L"after", ap::TraceLoggerI::warning);

    const auto messages = first.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 500u);
    EXPECT_EQ(messages[0].text, "abc");
    EXPECT_EQ(second.MessageCount(), 0u);
}

TEST_F(TracerHolderTest, AfterTheLastShareANewHolderTakesTheNewTracer) {
    // The returned share is discarded, so the holder is created and destroyed within this one
    // statement.
    TracerHolder::Get(Ref(&first));
    EXPECT_TRUE(g_TraceHolderInstance.expired());
    EXPECT_FALSE(ap::trc::tracer(ap::TraceLoggerI::info));
    EXPECT_EQ(first.References(), 0);
    {
        const auto b = TracerHolder::Get(Ref(&second));
        Flush(L"x", ap::TraceLoggerI::info);
    }
    EXPECT_EQ(first.MessageCount(), 0u);
    EXPECT_EQ(second.MessageCount(), 1u);
}

TEST_F(TracerHolderTest, NullTracerFailsTheTracerCheckAndInstallsNothing) {
    try {
        TracerHolder::Get(oru::objptr_t<oru::ITracer>());
        FAIL() << "nothing thrown";
    } catch (const oru::CheckFailedException& e) {
        EXPECT_STREQ(e.File(), "content_filtering/services/anti_phishing/heuristic/source/tracer_holder");
        // The exception records the source line of the check, so moving that check within the
        // tracer holder's source changes this number.
        EXPECT_EQ(e.Line(), 45);
    }
    // The guard was released: another thread can get a holder.
    std::thread([&] { EXPECT_TRUE(static_cast<bool>(TracerHolder::Get(Ref(&first)))); }).join();
}

TEST_F(TracerHolderTest, NullTracerIsIgnoredWhileAHolderLives) {
    const auto a = TracerHolder::Get(Ref(&first));
    // The live holder is returned before the tracer is checked, so null is an error only when a
    // new holder has to be made.
    EXPECT_EQ(TracerHolder::Get(oru::objptr_t<oru::ITracer>()), a);
}

TEST_F(TracerHolderTest, DyingHolderLeavesTheLoggerOfAHolderCreatedMeanwhile) {
    auto dying = TracerHolder::Get(Ref(&first));
    boost::shared_ptr<TracerHolder> newer;
    {
        // What Get does when the old holder's last share has already gone.
        std::lock_guard<oru::CriticalSection> lock(g_TraceHolderGuard);
        // Made directly because Get would return the holder that `dying` still keeps alive. The
        // guard is held while the logger and the instance are replaced together.
        newer.reset(new TracerHolder(Ref(&second)));
        // The instance pointer does not keep the holder alive; `newer` is its only owner, so
        // resetting it below ends the holder.
        g_TraceHolderInstance = newer;
    }
    // The older holder goes last, when the facade already has the newer one's logger. Clearing the
    // facade unconditionally here would lose the "kept" line.
    dying.reset();
    Flush(L"kept", ap::TraceLoggerI::info);
    EXPECT_EQ(second.MessageCount(), 1u);
    newer.reset();
    EXPECT_FALSE(ap::trc::tracer(ap::TraceLoggerI::info));
}

// Threads take and drop shares over their own tracers while one more thread
// keeps flushing: whoever holds a share sees the bridge installed, every
// flushed line arrives whole (or is dropped), and all ends as it began.
TEST_F(TracerHolderTest, SharesComeAndGoWhileLinesAreFlushed) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // Each thread offers its own tracer, but lines go to the one whose Get created the current
    // holder, so how many each receives is not predictable and is not checked.
    std::vector<std::unique_ptr<heurap::host::Tracer>> tracers;
    for (int i = 0; i < kThreads; ++i) tracers.emplace_back(new heurap::host::Tracer());
    std::atomic<bool> stop{false};
    std::atomic<int> uninstalled{0};

    std::thread flusher([&] {
        while (!stop) ap::trc::tracer << L"line" << ap::trc::endl;
    });
    std::vector<std::thread> users;
    for (int t = 0; t < kThreads; ++t)
        users.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                // The share lasts one round, so the holder can die and be made again many times
                // while others run.
                const auto share = TracerHolder::Get(Ref(tracers[t].get()));
                // Tested while the share is held: another thread's dying holder must not have
                // removed the logger.
                if (!ap::trc::tracer(ap::TraceLoggerI::info)) ++uninstalled;
            }
        });
    for (auto& user : users) user.join();
    // Set only after the users have finished, so flushing overlaps all their work; the flusher is
    // joined before the tracers are examined.
    stop = true;
    flusher.join();

    EXPECT_EQ(uninstalled.load(), 0);
    for (const auto& tracer : tracers) {
        EXPECT_EQ(tracer->References(), 0);
        // No buffer may remain prepared but not submitted, even when a holder died in the middle
        // of a flush.
        EXPECT_EQ(tracer->OpenMessages(), 0u);
        for (const auto& message : tracer->Messages()) EXPECT_EQ(message.text, "line");
    }
}

}  // namespace
