// Where heurap-host finds the module and the samples when the command line
// names none: next to its own executable as installed (the relative paths
// the build gives it), else where the build tree keeps them.
#pragma once

#include <string>

namespace heurap {
namespace tool {

std::string DefaultModulePath();
std::string DefaultSamplesDir();

}  // namespace tool
}  // namespace heurap
