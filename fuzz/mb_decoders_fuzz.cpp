// Properties of the multibyte decoders (oru::text::Cast and
// ConvertToContainer::Do) on arbitrary bytes, in the C.UTF-8 locale or, when
// the first byte is odd, in the C locale:
// - Cast and Do agree: both decode a text or both refuse it;
// - Do keeps the units before `position`, zero-fills a gap, ends at
//   position + decoded units, and leaves the target untouched on failure;
// - in C.UTF-8 the decoded text re-encodes (wcrtomb) to the source bytes;
//   in C every byte below 0x80 decodes to itself and any other is refused.
#include <algorithm>
#include <climits>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <new>
#include <string>
#include <typeinfo>

#include "oru/text/cast.h"
#include "oru/text/convert_to_container.h"

namespace {

using Converter =
    oru::detail::ConvertToContainer<oru::text::MbCharConverter, oru::text::detail::Utf16CharConverterBase<char16_t>>;
using oru::types::string16_t;

void check(bool condition) {
    if (!condition) std::abort();
}

std::u16string units(const string16_t& s) { return std::u16string(s.data(), s.length()); }

// UTF-8 bytes of a decoded UTF-16 text through the locale's own encoder;
// false when a unit has no form there.
bool reencode(const std::u16string& text, std::string& bytes) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t value = text[i];
        if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        char buffer[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(value), &state);
        if (n == static_cast<std::size_t>(-1)) return false;
        bytes.append(buffer, n);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool utf8 = (data[0] & 1) == 0;
    const unsigned position = data[1] % 24;
    std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
    const std::string source(reinterpret_cast<const char*>(data + 2), size - 2);

    // Do, on a target with some content of its own.
    const std::u16string before = u"0123456789abcdef";
    string16_t target(before.c_str());
    const oru::types::range_t<const char*> range{source.data(), source.data() + source.size()};
    const int code = Converter::Do(range, target, position);
    check(code == oru::result::Ok || code == oru::result::InvalidArgument);
    std::u16string decoded;
    if (code != oru::result::Ok) {
        check(units(target) == before);
    } else {
        const std::u16string after = units(target);
        check(after.size() >= position);
        check(after.compare(0, std::min<std::size_t>(position, before.size()), before, 0,
                            std::min<std::size_t>(position, before.size())) == 0);
        for (std::size_t i = before.size(); i < position; ++i) check(after[i] == 0);
        check(target.data()[target.length()] == 0);
        decoded = after.substr(position);
    }

    // Cast stops at the first zero byte; compare on that prefix.
    const std::string text = source.substr(0, source.find('\0'));
    string16_t cast;
    bool cast_ok = true;
    try {
        cast = oru::text::Cast<string16_t>(text.c_str());
    } catch (const std::bad_cast&) {
        cast_ok = false;
    }
    string16_t prefix;
    const oru::types::range_t<const char*> text_range{text.data(), text.data() + text.size()};
    const int prefix_code = Converter::Do(text_range, prefix, 0);
    check(cast_ok == (prefix_code == oru::result::Ok));
    if (cast_ok) check(units(cast) == units(prefix));
    if (text.size() == source.size()) check(cast_ok == (code == oru::result::Ok));
    if (cast_ok && text.size() == source.size()) check(units(cast) == decoded);

    if (code == oru::result::Ok) {
        if (utf8) {
            std::string bytes;
            if (reencode(decoded, bytes)) check(bytes == source);
        } else {
            check(decoded.size() == source.size());
            for (std::size_t i = 0; i < source.size(); ++i)
                check(decoded[i] == static_cast<unsigned char>(source[i]) && decoded[i] < 0x80);
        }
    } else if (!utf8) {
        bool high = false;
        for (char c : source) high = high || static_cast<unsigned char>(c) >= 0x80;
        check(high);
    }
    return 0;
}
