// Conversion of a narrow text in the current locale's multibyte encoding into
// a new UTF-16 framework string, throwing on failure:
//
//     oru::types::string16_t text = oru::text::Cast<oru::types::string16_t>(what);
//
// Each character is decoded on its own with mbrtowc (see MbCharConverter).
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>

#include "oru/text/conversion_result_traits.h"
#include "oru/text/convert_to_container.h"
#include "oru/text/mb_char_converter.h"
#include "oru/text/utf16_char_converter_base.h"
#include "oru/types/basic_string.h"

namespace oru::text {
namespace detail {

template <class Target, class Source>
struct Caster;

template <>
struct Caster<oru::types::string16_t, const char*> {
    using converter = oru::detail::ConvertToContainer<MbCharConverter, Utf16CharConverterBase<char16_t>>;

    static oru::types::string16_t Do(const char* text) {
        oru::types::string16_t result;
        if (!text || *text == 0) return result;
        const converter::range_type source{text, text + std::strlen(text)};
        std::uint64_t units = 0;
        if (!converter::Measure(source, units)) throw std::bad_cast();
        if (units >= oru::types::string16_t::limit) throw std::bad_alloc();
        try {
            result.resize(static_cast<unsigned>(units));
        } catch (const std::length_error&) {
            throw std::bad_alloc();
        }
        converter::Write(source, result.data());
        return result;
    }
};

// char* and character arrays convert as const char*.
template <class Source>
using cast_source_t =
    std::conditional_t<std::is_same<std::decay_t<Source>, char*>::value, const char*, std::decay_t<Source>>;

}  // namespace detail

// Returns `text` decoded into a new UTF-16 string without allocator (process
// heap). A null or empty text gives an empty string.
// Throws std::bad_cast when a character cannot be decoded in the current
// locale or lies above U+10FFFF, std::bad_alloc when memory fails or the text
// is too long for a string.
template <class Target, class Source>
typename detail::ConversionResultTraits<Target>::by_value_type Cast(const Source& text) {
    return detail::Caster<Target, detail::cast_source_t<Source>>::Do(text);
}

}  // namespace oru::text
