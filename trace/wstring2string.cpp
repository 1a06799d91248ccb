// Wide texts converted to narrow ones through UTF-8.
#include "trace/wstring2string.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <new>

#include "trace/utf8.h"

namespace ap {

std::string wstring2string(const std::wstring& text) {
    if (text.empty()) return std::string();
    // The longest UTF-8 form of one element is 6 bytes.
    constexpr std::size_t max_bytes_per_element = 6;
    if (text.length() > (std::numeric_limits<std::size_t>::max() - 1) / max_bytes_per_element) throw std::bad_alloc();
    const std::size_t size = max_bytes_per_element * text.length() + 1;
    const std::unique_ptr<char[]> buffer(new char[size]);
    const std::size_t written = wchar_to_utf8(text.data(), text.length(), buffer.get(), size);
    return std::string(buffer.get(), written);
}

}  // namespace ap
