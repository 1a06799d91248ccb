// What a module serves, probed as a host would use it: it is loaded, asked
// for the factory of one class, and the factory for an object per probed
// interface id; every object is checked with the object-model rules
// (object_rules.h), and for the anti-phishing class the service and its two
// sessions are reached through the service interfaces and checked too. Around
// the objects, the module's own rules:
//
//   load               the module loads and has both entries
//   can-unload         oruCanUnloadModule answers 0 at load, 1 while any
//                      object lives, 0 after the last release
//   unserved-class     an unserved class id is refused, the out-pointer nulled
//   null-out-pointer   the entry and CreateInstance refuse a null out-pointer
//   create-refusal     CreateInstance refuses an id its object does not answer:
//                      a failure code, a null out-pointer, no object left
//   freed-at-zero      the last Release returns 0 and the object gives back
//                      every host reference and block it held
//
// Runs the module's code in this process: the inspection runs it in a child.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/inspect/probe_sink.h"

namespace heurap {
namespace tool {
namespace inspect {

struct ProbeSettings {
    std::string module_path;
    unsigned class_id = 0;
    std::vector<unsigned> interfaces;  // probed besides the known ones
};

void ProbeModule(const ProbeSettings& settings, ProbeSink& sink);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
