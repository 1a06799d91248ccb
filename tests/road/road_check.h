// Checks of what one road left behind, shared by the whole-road tests: the
// lines it wrote against the lines the module must write, and the host's
// counts against where they started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "tests/road/road.h"

namespace road {

// The steps whose failure the module reports with level-300 lines; a failed
// session creation is reported by its code alone.
inline bool ReportsFailureByLine(const std::string& step) {
    return step == "oruGetObjectFactory" || step == "CreateInstance" || step == "CreateAntiPhishingService";
}

// Checks the messages of one road with `outcome`: the lines below level 300
// are the first lines of a completed road, all of them when it completed; a
// failure of a creating step leaves at least one level-300 line, any other
// failure none. A completed road writes no level-300 line except, when
// `allow_reset_line`, the trace bridge's report that resetting the analysis
// library's logger ran out of memory.
inline void ExpectRoadLines(const RoadOutcome& outcome, const std::vector<heurap::host::TraceMessage>& messages,
                            bool allow_reset_line = false) {
    const std::vector<std::string> expected = RoadLines();
    std::vector<std::string> lines;
    std::size_t errors = 0;
    for (const heurap::host::TraceMessage& message : messages) {
        if (message.level == 300) {
            ++errors;
            const bool reset_line = message.text.find("~TracerHolder") != std::string::npos;
            if (outcome.code == 0) {
                EXPECT_TRUE(allow_reset_line && reset_line) << "error line of a completed road: " << message.text;
            }
            continue;
        }
        ASSERT_EQ(message.text.compare(0, kPrefix.size(), kPrefix), 0) << message.text;
        lines.push_back(message.text.substr(kPrefix.size()));
    }
    ASSERT_LE(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]);
    if (outcome.code == 0) {
        EXPECT_EQ(lines.size(), expected.size());
    } else if (ReportsFailureByLine(outcome.failed_step)) {
        EXPECT_GE(errors, 1u) << outcome.failed_step;
    } else {
        EXPECT_EQ(errors, 0u) << outcome.failed_step;
    }
}

// Loads the module under test, failing the test when it cannot.
inline void LoadModule(heurap::host::ModuleLoader& loader) {
    ASSERT_TRUE(loader.Load(HEURAP_MODULE_PATH)) << loader.Error();
}

}  // namespace road
