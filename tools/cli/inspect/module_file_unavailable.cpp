// The module-file reader of a build without libelf: it reads nothing and says so.
#include "tools/cli/inspect/module_file.h"

namespace heurap {
namespace tool {
namespace inspect {

bool CanReadModuleFiles() { return false; }

bool ReadModuleFile(const std::string&, ModuleFile* file, std::string* error) {
    *file = ModuleFile();
    *error = "this build of heurap-host reads no module file (it was built without libelf)";
    return false;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
