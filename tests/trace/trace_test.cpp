// The analysis library's tracing facade: lines, levels, manipulators, logger
// exchange, and the two loggers of its own.
#include "trace/trace.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

namespace {

using Level = ap::TraceLoggerI::Level;

// Records every line it is given; enables the levels it is told to.
class RecordingLogger : public ap::TraceLoggerI {
public:
    // The default of 2 enables info (0), warning (1) and debug (2), but not a level such as 7.
    explicit RecordingLogger(unsigned enabled_up_to = 2) : m_enabledUpTo(enabled_up_to) {}

    void trace_line(const std::string& line, Level level) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.emplace_back(line, level);
    }
    bool traces_is_enabled(Level level) override { return level <= m_enabledUpTo; }

    // Returns a copy made under the lock, so the caller can walk through it while another thread
    // goes on recording.
    std::vector<std::pair<std::string, unsigned>> Lines() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    unsigned m_enabledUpTo;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, unsigned>> m_lines;
};

using Lines = std::vector<std::pair<std::string, unsigned>>;

// Puts the process-wide tracer back on a null logger after each test.
class ProcessTracerTest : public ::testing::Test {
protected:
    // The process-wide tracer outlives each test, and so would a level set by a manipulator:
    // without the reset, a test that ends on warning would change the level of lines in the next
    // one.
    void TearDown() override {
        ap::set_null_trace_logger();
        ap::trc::tracer.set_level(ap::TraceLoggerI::info);
    }
};

TEST(TracerTest, FlushHandsTheLineAndLevelToTheLoggerAndEmptiesTheText) {
    ap::Tracer tracer;
    auto logger = boost::make_shared<RecordingLogger>();
    tracer.set_real_logger(logger);

    tracer << ap::trc::warn << L"ab" << L"c" << ap::trc::endl;
    // One character each of two, three and four UTF-8 bytes: U+00E9 becomes C3 A9, U+20AC becomes
    // E2 82 AC and U+1F600 becomes F0 9F 98 80.
    tracer << L"\u00e9\u20ac\U0001F600";
    tracer.flush();  // the level stays warning
    tracer.flush();  // empty text is flushed too
    // A level manipulator holds for the flushes after it, so one chain can yield lines of
    // different levels: "d" at 2, then "i" at 0.
    tracer << ap::trc::debug << L"d" << ap::trc::endl << ap::trc::info << L"i" << ap::trc::endl;

    EXPECT_EQ(logger->Lines(),
              (Lines{{"abc", 1}, {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 1}, {"", 1}, {"d", 2}, {"i", 0}}));
}

TEST(TracerTest, UnconvertibleWideTextAppendsNothing) {
    ap::Tracer tracer;
    auto logger = boost::make_shared<RecordingLogger>();
    tracer.set_real_logger(logger);

    // 0xDC00 is a lone low surrogate, which has no UTF-8 form. Only that piece is lost; the text
    // before and after it joins up as "ab".
    tracer << L"a" << std::wstring(1, static_cast<wchar_t>(0xDC00)) << L"b" << ap::trc::endl;

    EXPECT_EQ(logger->Lines(), (Lines{{"ab", 0}}));
}

TEST(TracerTest, EnabledTestAsksTheLogger) {
    ap::Tracer tracer;
    // No logger has been set on this tracer yet. The value 7 lies outside the three named levels
    // and must be refused as well.
    for (unsigned level : {0u, 1u, 2u, 7u}) EXPECT_FALSE(tracer(Level(level))) << level;

    tracer.set_real_logger(boost::make_shared<RecordingLogger>(1));
    EXPECT_TRUE(tracer(ap::TraceLoggerI::info));
    EXPECT_TRUE(tracer(ap::TraceLoggerI::warning));
    EXPECT_FALSE(tracer(ap::TraceLoggerI::debug));
}

TEST(TracerTest, CopySharesTheLoggerWithItsOwnLevelAndEmptyText) {
    ap::Tracer original;
    auto logger = boost::make_shared<RecordingLogger>();
    original.set_real_logger(logger);
    original << L"pending";

    // "pending" stays with the original. The copy flushes first, so "x" is recorded first at its
    // own level 2, and the original's text follows at level 0.
    ap::Tracer copy(original, ap::TraceLoggerI::debug);
    copy << L"x" << ap::trc::endl;
    original.flush();

    EXPECT_EQ(logger->Lines(), (Lines{{"x", 2}, {"pending", 0}}));
}

TEST(TracerTest, ReplacingTheLoggerReleasesTheOldOne) {
    ap::Tracer tracer;
    boost::weak_ptr<RecordingLogger> old;
    {
        auto logger = boost::make_shared<RecordingLogger>();
        // The weak pointer watches the logger without keeping it alive. After the block the tracer
        // holds the last owning reference, so expiry shows exactly when the tracer lets go.
        old = logger;
        tracer.set_real_logger(logger);
    }
    EXPECT_FALSE(old.expired());
    tracer.set_real_logger(ap::create_null_logger());
    EXPECT_TRUE(old.expired());
}

TEST(TracerTest, WithoutALoggerFlushAndEnabledTestDoNothing) {
    ap::Tracer tracer;
    tracer.set_real_logger(boost::shared_ptr<ap::TraceLoggerI>());
    tracer << L"dropped";
    // A flush without a logger still empties the text; otherwise "dropped" would turn up in front
    // of "next" once a logger is set.
    tracer.flush();
    EXPECT_FALSE(tracer(ap::TraceLoggerI::info));

    auto logger = boost::make_shared<RecordingLogger>();
    tracer.set_real_logger(logger);
    tracer << L"next" << ap::trc::endl;
    EXPECT_EQ(logger->Lines(), (Lines{{"next", 0}}));
}

TEST(NullLoggerTest, DropsEverythingAndEnablesNothing) {
    trace_impl::NullLogger logger;
    logger.trace_line("abc", ap::TraceLoggerI::info);
    for (unsigned level : {0u, 1u, 2u, 7u}) EXPECT_FALSE(logger.traces_is_enabled(Level(level))) << level;
}

TEST_F(ProcessTracerTest, ProcessTracerStartsOnANullLogger) {
    // This holds in whatever order the tests of this fixture run, because TearDown puts the null
    // logger back after each of them.
    for (unsigned level : {0u, 1u, 2u, 7u}) EXPECT_FALSE(ap::trc::tracer(Level(level))) << level;
    ::testing::internal::CaptureStdout();
    ap::trc::tracer << L"nowhere" << ap::trc::endl;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(ProcessTracerTest, StdoutLoggerTagsEachLine) {
    // Level 7 has no tag of its own and is expected to come out as INF, like level 0.
    const struct {
        unsigned level;
        const char* expected;
    } cases[] = {
        {2, "DBG: abc\n"},
        {0, "INF: abc\n"},
        {1, "WRN: abc\n"},
        {7, "INF: abc\n"},
    };
    ap::set_stdout_logger();
    for (unsigned level : {0u, 1u, 2u, 7u}) EXPECT_TRUE(ap::trc::tracer(Level(level))) << level;
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        // set_level takes the level as a value, which lets the table cover 7, a level that has no
        // manipulator in these tests.
        ap::trc::tracer.set_level(Level(c.level));
        ap::trc::tracer << L"abc" << ap::trc::endl;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected) << c.level;
    }
}

TEST_F(ProcessTracerTest, SetTraceLoggerInstallsIntoTheProcessTracer) {
    auto logger = boost::make_shared<RecordingLogger>();
    ap::set_trace_logger(logger);
    ap::trc::tracer << ap::trc::warn << L"abc" << ap::trc::endl;
    // From here on lines go nowhere, so the recorder must hold just the one line written before
    // the exchange.
    ap::set_null_trace_logger();
    ap::trc::tracer << L"dropped" << ap::trc::endl;
    EXPECT_EQ(logger->Lines(), (Lines{{"abc", 1}}));
}

// One thread writes lines while another keeps exchanging the logger: every
// line reaches one logger whole or the null logger, and no access races.
TEST_F(ProcessTracerTest, LinesFlushWhileTheLoggerIsExchanged) {
    constexpr int kLines = 2000;
    auto first = boost::make_shared<RecordingLogger>();
    auto second = boost::make_shared<RecordingLogger>();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < kLines; ++i) ap::trc::tracer << L"line" << ap::trc::endl;
        // Set only after the last line, so the exchanges below go on for as long as the writer is
        // writing. The flag is atomic because both threads use it.
        done = true;
    });
    for (int i = 0; !done; ++i) {
        // The cycle is first, second, null, so the logger in place changes on every pass, and some
        // lines may meet the null logger.
        if (i % 3 == 0)
            ap::set_trace_logger(first);
        else if (i % 3 == 1)
            ap::set_trace_logger(second);
        else
            ap::set_null_trace_logger();
    }
    // Joined before the counting, so that no line is still on its way to a recorder.
    writer.join();

    std::size_t received = 0;
    for (const auto& logger : {first, second})
        for (const auto& line : logger->Lines()) {
            EXPECT_EQ(line.first, "line");
            ++received;
        }
    // Only an upper bound can be checked: lines that met the null logger are gone, and how many
    // depends on the scheduling. A count above 2000 would mean that a line was delivered twice.
    EXPECT_LE(received, std::size_t(kLines));
}

}  // namespace
