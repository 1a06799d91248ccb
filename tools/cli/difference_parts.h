// A difference's reason split into what the module did and what it must do,
// for the reports that show the two apart (TAP's YAML, JSON, JUnit). The road
// words every comparison "<subject> <what was got>, expected <what must
// be>"; a reason without ", expected " (a line that should not be there, a
// protocol fault) is all "got", and "expected" says that nothing of the
// kind was.
#pragma once

#include <string>

namespace heurap {
namespace tool {

struct DifferenceParts {
    std::string got;
    std::string expected;
};

DifferenceParts SplitDifference(const std::string& reason);

// What a difference found, without where it was found: a state the module
// left wrong ("host has tracer refs 1, ..., expected ... 0") is seen again
// after every later step, and each sighting has the same signature, so a
// report can name the fault once.
std::string DifferenceSignature(const std::string& reason);

}  // namespace tool
}  // namespace heurap
