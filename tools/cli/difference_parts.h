// Where a difference belongs and what makes two sightings of it the same
// fault, for the reports that name each fault once (TAP) or file it under
// its call (JSON, JUnit).
#pragma once

#include <string>

#include "heurap_road/finding.h"
#include "heurap_road/step_name.h"

namespace heurap {
namespace tool {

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
std::string DifferenceSignature(const heurap::host::Finding& found);

}  // namespace tool
}  // namespace heurap
