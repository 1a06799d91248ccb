// heurap-host --inspect: inspects the module of the options, writes the
// result in their format and returns the exit status (0 no check failed, 1
// one did, 2 the module file cannot be read, 3 the tool's own failure).
#pragma once

#include "tools/cli/options.h"

namespace heurap {
namespace tool {
namespace inspect {

int RunInspectCommand(const Options& options);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
