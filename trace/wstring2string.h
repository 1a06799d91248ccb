// Conversion of the analysis library's wide texts (32-bit wchar_t, one code
// point per element) into UTF-8 for its trace lines.
#pragma once

#include <string>

namespace ap {

// Returns `text` in UTF-8 (see wchar_to_utf8); an empty string when `text` is
// empty or cannot be encoded (a surrogate or negative element anywhere).
// Throws std::bad_alloc when memory fails.
std::string wstring2string(const std::wstring& text);

}  // namespace ap
