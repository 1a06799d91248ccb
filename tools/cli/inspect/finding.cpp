// The names of the finding levels.
#include "tools/cli/inspect/finding.h"

namespace heurap {
namespace tool {
namespace inspect {

// Translates levels to their lower-case names and back, and tells whether a list of findings holds
// a failure. ParseLevel compares with what LevelName returns, so the spellings are kept in one
// place.
const char* LevelName(Level level) {
    switch (level) {
        case Level::Info:
            return "info";
        case Level::Warn:
            return "warn";
        case Level::Fail:
            return "fail";
        case Level::Pass:
            break;
    }
    return "pass";
}

bool ParseLevel(const std::string& name, Level* level) {
    // A new level must join this list, or its name would not parse.
    for (const Level candidate : {Level::Info, Level::Pass, Level::Warn, Level::Fail}) {
        if (name == LevelName(candidate)) {
            *level = candidate;
            return true;
        }
    }
    return false;
}

bool AnyFailure(const std::vector<Finding>& findings) {
    for (const Finding& finding : findings) {
        if (finding.level == Level::Fail) return true;
    }
    return false;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
