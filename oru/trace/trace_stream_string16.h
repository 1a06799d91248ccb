// The trace stream's insertion of the framework's UTF-16 string, kept apart
// so that the stream itself does not depend on the string type.
#pragma once

#include "oru/trace/trace_stream2.h"
#include "oru/types/basic_string.h"

namespace oru {
namespace detail {

// The string's `length()` units from `data()`, converted to UTF-8 (embedded
// zero units included), within the field width counted in UTF-16 units.
template <class Traits, class A>
TraceStream2& operator<<(TraceStream2& stream, const types::basic_string_t<char16_t, Traits, A>& text) noexcept {
    stream_insert(stream, static_cast<const char*>(nullptr), 0, text.data(), text.length());
    return stream;
}

}  // namespace detail
}  // namespace oru
