// A road observer for the tests: keeps every accepted line, every difference
// and the road's end; and the rule the whole-road tests hold a recorded road
// to beyond the driver's own checks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heurap_road/golden_lines.h"
#include "heurap_road/road_observer.h"

namespace road {

class Recording final : public heurap::host::RoadObserver {
public:
    using Base = heurap::host::RoadObserver;

    void Trace(const heurap::host::TraceMessage& message) override {
        lines.push_back(message.text);
        messages.push_back(message);
    }
    void Difference(const heurap::host::Finding& found, bool, const heurap::host::StepName&) override {
        differences.push_back(found.Text());
    }
    void End(const heurap::host::RoadEnd& road_end) override { end = road_end; }

    // "" when there is none.
    std::string FirstDifference() const { return differences.empty() ? std::string() : differences.front(); }

    std::vector<std::string> lines;
    std::vector<heurap::host::TraceMessage> messages;
    std::vector<std::string> differences;
    heurap::host::RoadEnd end;
};

// The steps whose failure the module reports with level-300 lines; a failed
// session creation is reported by its code alone.
inline bool ReportsFailureByLine(const std::string& step) {
    return step == "oruGetObjectFactory" || step == "CreateInstance" || step == "CreateAntiPhishingService";
}

// Where a stopped road's lines may end: `Prefix`, the first lines of a
// completed road (every later host allocation fails too, so nothing after the
// stop is written); `InOrder`, some of them in their order (a single failure
// stops one session, and the other still writes its lines).
enum class Lines { Prefix, InOrder };

// The lines of a road that passed (a fault may have stopped it): those below
// level 300 are lines of a completed road in the golden set as `rule` says,
// all of them when it went all the way; a failure of a creating step leaves at least
// one level-300 line, any other stop none. A completed road writes no
// level-300 line except, when `allow_reset_line`, the trace bridge's report
// that resetting the analysis library's logger ran out of memory.
inline void ExpectRoadLines(const Recording& run, Lines rule, bool allow_reset_line = false) {
    const std::vector<heurap::host::ExpectedLine> expected = heurap::host::ModuleGoldenLines().RoadLines();
    std::vector<heurap::host::TraceMessage> lines;
    std::size_t errors = 0;
    for (const heurap::host::TraceMessage& message : run.messages) {
        if (message.level == 300) {
            ++errors;
            const bool reset_line = message.text.find("~TracerHolder") != std::string::npos;
            if (run.end.step.empty()) {
                EXPECT_TRUE(allow_reset_line && reset_line) << "error line of a completed road: " << message.text;
            }
            continue;
        }
        lines.push_back(message);
    }
    ASSERT_LE(lines.size(), expected.size());
    std::size_t next = 0;  // the first expected line not matched yet
    for (const heurap::host::TraceMessage& line : lines) {
        while (rule == Lines::InOrder && next < expected.size() && expected[next].text != line.text) ++next;
        ASSERT_LT(next, expected.size()) << "a line out of the road's order: " << line.text;
        EXPECT_EQ(line.level, expected[next].level);
        EXPECT_EQ(line.text, expected[next].text);
        ++next;
    }
    if (run.end.step.empty()) {
        EXPECT_EQ(lines.size(), expected.size());
    } else if (ReportsFailureByLine(run.end.step)) {
        EXPECT_GE(errors, 1u) << run.end.step;
    } else {
        EXPECT_EQ(errors, 0u) << run.end.step;
    }
}

}  // namespace road
