// Shows bytes to a person exactly and unambiguously on one line: printable
// ASCII stays as it is, a TAB reads \t, a backslash \\, a line feed \n, a
// carriage return \r, and every other byte \xNN (two lowercase hex digits).
#pragma once

#include <cstddef>
#include <string>

namespace heurap {
namespace host {

// Throws std::bad_alloc.
std::string VisibleBytes(const char* bytes, std::size_t length);
inline std::string VisibleBytes(const std::string& bytes) { return VisibleBytes(bytes.data(), bytes.size()); }

// The bytes shown so, between double quotes.
inline std::string QuotedBytes(const std::string& bytes) { return "\"" + VisibleBytes(bytes) + "\""; }

}  // namespace host
}  // namespace heurap
