// Decoding one character of the current locale's multibyte encoding (its
// LC_CTYPE category) into a code point, with mbrtowc.
//
// Every character is decoded from its own bytes alone, from a freshly zeroed
// conversion state: no state carries over from one character to the next.
#pragma once

#include <cstddef>
#include <cwchar>

namespace oru::text {

struct MbCharConverter {
    using source_type = char;

    // Decodes the character that starts at `p` (p < end) into `value`.
    // Returns its length in bytes, or 0 when the bytes do not form a whole
    // character of the locale encoding before `end`. A zero byte is U+0000,
    // one byte long, without asking mbrtowc.
    static std::size_t Decode(const char* p, const char* end, char32_t& value) noexcept {
        if (*p == 0) {
            value = 0;
            return 1;
        }
        const std::size_t available = static_cast<std::size_t>(end - p);
        std::mbstate_t state{};
        wchar_t decoded = 0;
        const std::size_t used = std::mbrtowc(&decoded, p, available, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2) || used == 0 ||
            used > available)
            return 0;
        value = static_cast<char32_t>(decoded);
        return used;
    }
};

}  // namespace oru::text
