// One verdict of --inspect: what was checked, on what, with which outcome,
// why, and where the rule is written down.
//
//   Finding{Level::Fail, "exports", "file", "exports helper_function too", kContractLoading}
//
// Info findings list what a module is (its initialisers, its thread-local
// storage); they pass and fail nothing.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace tool {
namespace inspect {

enum class Level { Info, Pass, Warn, Fail };

struct Finding {
    Level level = Level::Pass;
    std::string check;     // the rule's name: "exports", "identity", ...
    std::string subject;   // what it was checked on: "file", "module", an object's name
    std::string reason;    // one line
    std::string contract;  // the guide's section the rule comes from
};

// "info", "pass", "warn", "fail"; ParseLevel is the inverse (false for
// anything else).
const char* LevelName(Level level);
bool ParseLevel(const std::string& name, Level* level);

// Whether any finding fails.
bool AnyFailure(const std::vector<Finding>& findings);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
