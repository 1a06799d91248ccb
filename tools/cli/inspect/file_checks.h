// The rules a module's file must keep, checked on what ReadModuleFile found:
// the tool's class and machine, exactly the two entries exported, no
// executable stack, no text relocations; search paths are a warning, the
// initialisers and the thread-local storage are listed.
#pragma once

#include <vector>

#include "tools/cli/inspect/finding.h"
#include "tools/cli/inspect/module_file.h"

namespace heurap {
namespace tool {
namespace inspect {

// One finding per rule, in the order of the class comment; the subject of
// each is "file".
std::vector<Finding> CheckModuleFile(const ModuleFile& file);

// Whether this tool can load the module at all (class and machine match).
bool LoadableHere(const ModuleFile& file);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
