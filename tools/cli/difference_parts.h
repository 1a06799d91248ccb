// A difference's reason split into what the module did and what it must do,
// for the reports that show the two apart (TAP's YAML, JSON, JUnit). The road
// words every comparison "<subject> <what was got>, expected <what must
// be>"; a reason without ", expected " (a line that should not be there, a
// protocol fault) is all "got", and "expected" is "nothing of the kind".
#pragma once

#include <string>

#include "heurap_road/step_name.h"

namespace heurap {
namespace tool {

struct DifferenceParts {
    std::string got;
    std::string expected;
};

DifferenceParts SplitDifference(const std::string& reason);

// The call a difference belongs to: the call in progress (`current`) when the
// difference is of the step in progress, else its own step's call (a
// difference of another thread).
std::string DifferenceCall(const heurap::host::StepName& step, const std::string& current_step_id,
                           const std::string& current);

// What a difference found, without where it was found: a state the module
// left wrong ("host has tracer refs 1, ..., expected ... 0") is seen again
// after every later step, and a module that breaks on every road or thread
// breaks the same way on each; every such sighting has the same signature,
// so a report can name the fault once.
std::string DifferenceSignature(const std::string& reason);

}  // namespace tool
}  // namespace heurap
