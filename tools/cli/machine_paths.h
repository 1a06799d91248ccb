// Test names free of the machine they ran on: a TAP point's description or a
// JUnit test case's name must read the same on every machine, so each word
// that is a file path or a file: URL is cut to its last component
// ("load /home/ci/build/libheurap_fake.so" reads "load libheurap_fake.so").
// The full text, paths included, goes where a reader looks for details
// (TAP's YAML, the JUnit text).
#pragma once

#include <string>

namespace heurap {
namespace tool {

std::string WithoutMachinePaths(const std::string& text);

}  // namespace tool
}  // namespace heurap
