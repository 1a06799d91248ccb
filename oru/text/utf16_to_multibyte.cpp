// UTF-16 text converted into the current locale's multibyte encoding.
#include "oru/text/utf16_to_multibyte.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "oru/trace/utf16_to_utf8.h"

namespace oru::text {

namespace {

// Writes the locale bytes of `value` to `scratch` (MB_LEN_MAX bytes) and
// returns how many there are; 0 when the locale cannot represent it.
std::size_t LocaleBytes(char32_t value, char* scratch) noexcept {
    if (value == 0) {
        scratch[0] = 0;
        return 1;
    }
    std::mbstate_t state{};
    const std::size_t bytes = std::wcrtomb(scratch, static_cast<wchar_t>(value), &state);
    if (bytes == static_cast<std::size_t>(-1) || bytes == 0 || bytes > MB_LEN_MAX) return 0;
    return bytes;
}

}  // namespace

bool Utf16ToMultibyte(const types::string16_t& text, types::string_t& narrow) noexcept {
    const char16_t* const begin = text.data();
    const char16_t* const end = begin + text.length();
    char scratch[MB_LEN_MAX];

    std::uint64_t total = 0;
    for (const char16_t* at = begin; at != end;) {
        const detail::Utf16CodePoint cp = detail::NextUtf16CodePoint(at, end);
        const std::size_t bytes = LocaleBytes(cp.value, scratch);
        if (bytes == 0) return false;
        total += bytes;
        at += cp.units;
    }
    if (total >= types::string_t::limit) return false;

    try {
        narrow.resize(static_cast<unsigned>(total));
    } catch (...) {
        return false;
    }

    char* out = narrow.data();
    std::uint64_t room = total;
    for (const char16_t* at = begin; at != end;) {
        const detail::Utf16CodePoint cp = detail::NextUtf16CodePoint(at, end);
        const std::size_t bytes = LocaleBytes(cp.value, scratch);
        // Only a locale changed between the passes could make them disagree.
        if (bytes == 0 || bytes > room) return false;
        std::memcpy(out, scratch, bytes);
        out += bytes;
        room -= bytes;
        at += cp.units;
    }
    return room == 0;
}

}  // namespace oru::text
