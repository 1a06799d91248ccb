// Raises the framework's oru::SystemException from a fixed narrow
// description, as content-filtering code reports a failure of framework
// machinery:
//
//     ThrowOruSystemException(kPath, 50, "Create", code, "failed to create an object");
#pragma once

#include <cstddef>

#include "oru/exception/result_code_exceptions.h"
#include "oru/text/convert_to_container.h"
#include "oru/text/mb_char_converter.h"
#include "oru/text/utf16_char_converter_base.h"
#include "oru/types/basic_string.h"
#include "oru/types/range.h"

namespace cf::helpers {

// Throws oru::SystemException(file, line, code, text) without a nested
// exception, where text is `description` (without its terminating zero)
// decoded from the current locale into UTF-16, or "Unknown description" when
// the decoding fails (an undecodable byte, or no memory for the decoded
// text). `file` must be a static text (the exception keeps the pointer);
// `function` is not recorded. Throws std::bad_alloc instead when memory runs
// out for the exception's own copy of the text.
template <std::size_t N>
[[noreturn]] void ThrowOruSystemException(const char* file, int line, const char* function, int code,
                                          const char (&description)[N]) {
    static_assert(N > 0, "a description is a zero-terminated array");
    (void)function;
    oru::types::string16_t text;
    const oru::types::range_t<const char*> source{description, description + (N - 1)};
    const int decoded =
        oru::detail::ConvertToContainer<oru::text::MbCharConverter,
                                        oru::text::detail::Utf16CharConverterBase<char16_t>>::Do(source, text, 0);
    if (decoded < 0) throw oru::SystemException(file, line, code, oru::types::string16_t(u"Unknown description"));
    throw oru::SystemException(file, line, code, text);
}

}  // namespace cf::helpers
