// Reads a page or a message for the road: a regular file, or standard input
// for "-", whole and within a size limit, or not at all with the reason.
#pragma once

#include <cstddef>
#include <string>

namespace heurap {
namespace tool {

// Reads `path` into `bytes`. Returns false with `reason` ("No such file or
// directory", "a FIFO, not a regular file", "larger than --max-input
// (67108864 bytes)") when it cannot. std::bad_alloc escapes.
bool ReadInput(const std::string& path, std::size_t max_bytes, std::string* bytes, std::string* reason);

}  // namespace tool
}  // namespace heurap
