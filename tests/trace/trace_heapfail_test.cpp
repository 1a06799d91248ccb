// The analysis library's tracing facade when the process heap fails while a
// line is accumulated: the failed piece is lost, later lines are not.
#include "trace/trace.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <boost/make_shared.hpp>

#include "host/heapfail/failing_malloc.h"

namespace {

using Lines = std::vector<std::pair<std::string, unsigned>>;

// Fails one allocation at a time while a long text is appended to a tracer, and checks that the
// next line still arrives. Each round sets up a new tracer and this recording logger before arming
// the fault, so their own allocations are not hit.
class RecordingLogger : public ap::TraceLoggerI {
public:
    void trace_line(const std::string& line, Level level) override { lines.emplace_back(line, level); }
    bool traces_is_enabled(Level) override { return true; }

    Lines lines;
};

TEST(TracerHeapfailTest, AFailedAppendLosesOnlyItsOwnLine) {
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocation " << n);
        ap::Tracer tracer;
        const auto logger = boost::make_shared<RecordingLogger>();
        tracer.set_real_logger(logger);
        heapfail::Arm(n);
        try {
            // The temporary string is built while the fault is armed, so bad_alloc may come from
            // it as well as from the append.
            tracer << std::wstring(100, L'a');
        } catch (const std::bad_alloc&) {
        }
        heapfail::Disarm();
        const bool triggered = heapfail::Triggered();
        // Closes the first line whatever became of the append, so "next" stands alone and two
        // lines are expected either way.
        tracer.flush();
        tracer << L"next" << ap::trc::endl;
        ASSERT_EQ(logger->lines.size(), 2u);
        // An untriggered fault means that n has passed the last allocation, so the text must be
        // whole and the sweep is done.
        if (!triggered) {
            EXPECT_EQ(logger->lines[0].first, std::string(100, 'a'));
            break;
        }
        EXPECT_EQ(logger->lines[1].first, "next");
        ASSERT_LT(n, 20u) << "the sweep does not end";
    }
}

}  // namespace
