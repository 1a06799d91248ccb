// How many findings of each level an inspection has.
#pragma once

#include <cstddef>
#include <vector>

#include "tools/cli/inspect/finding.h"

namespace heurap {
namespace tool {
namespace inspect {

// Tallies findings by level in one pass, so that the text output and the JSON summary take their
// numbers from the same place.
struct FindingCounts {
    std::size_t info = 0;
    std::size_t pass = 0;
    std::size_t warn = 0;
    std::size_t fail = 0;
};

// An empty list gives four zeros; otherwise the four counters add up to the number of findings.
inline FindingCounts CountFindings(const std::vector<Finding>& findings) {
    FindingCounts counts;
    for (const Finding& finding : findings) {
        switch (finding.level) {
            case Level::Info:
                ++counts.info;
                break;
            case Level::Pass:
                ++counts.pass;
                break;
            case Level::Warn:
                ++counts.warn;
                break;
            case Level::Fail:
                ++counts.fail;
                break;
        }
    }
    return counts;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
