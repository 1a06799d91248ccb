// Whether bytes are valid UTF-8 (shortest forms, no surrogates, at most
// U+10FFFF), for the reports that must say so: JSON adds the exact bytes as
// hex to a line that is not, XML shows such a byte as "\xNN".
#pragma once

#include <cstddef>
#include <string>

namespace heurap {
namespace tool {

// The length of the valid UTF-8 sequence that starts at `at`, or 0 when the
// byte there starts none.
std::size_t Utf8SequenceLength(const std::string& text, std::size_t at);

bool IsValidUtf8(const std::string& text);

// The bytes as two lower-case hex digits each.
std::string HexBytes(const std::string& bytes);

}  // namespace tool
}  // namespace heurap
