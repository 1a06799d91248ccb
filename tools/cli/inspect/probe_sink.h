// What the probing of a module reports as it goes: the call it is about to
// make (so that a crash or a hang can be named), each object it met with the
// interfaces it answers, and each finding. The probing runs in a child
// process; probe_events.h carries these to the parent.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/inspect/finding.h"

namespace heurap {
namespace tool {
namespace inspect {

// One object the module handed out.
struct ObjectReport {
    std::string name;                  // "factory object", "object for 0xf785f72c", "service", ...
    std::string made_by;               // the call that handed it out
    std::vector<unsigned> interfaces;  // the probed ids it answers, 0 included
};

class ProbeSink {
public:
    virtual ~ProbeSink() = default;
    // The module call about to be made, as a crash would name it.
    virtual void Call(const std::string& call) = 0;
    virtual void Object(const ObjectReport& object) = 0;
    virtual void Found(const Finding& finding) = 0;
};

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
