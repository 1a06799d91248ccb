// Writes an oru::Exception, and the chain of nested exceptions behind it, into
// a trace stream:
//
//     ORU_TRACE(tracer, oru::ITracer::Error) << "Exception during object construction: " << exception;
//
// Each exception is written as its display text (Exception::DisplayText) in
// the locale's multibyte encoding, as one narrow insertion (the stream's
// width applies once, to the whole text); consecutive exceptions are joined by
// ";". A display text that cannot be made (for example a what() text the
// locale cannot decode) or cannot be represented in the locale is written as
// "<Exception display text conversion error>"; one that runs out of memory
// while being built is empty.
#pragma once

#include <utility>

#include "oru/exception/exception.h"
#include "oru/types/basic_string.h"

namespace oru {
namespace detail {

// The stand-in for a display text that cannot be written (41 characters).
inline constexpr char kDisplayTextConversionError[] = "<Exception display text conversion error>";

// Sets `narrow` to the display text of `exception` in the locale's multibyte
// encoding; false when it cannot be had (see above). Never throws.
bool NarrowDisplayText(const Exception& exception, types::string_t& narrow) noexcept;

}  // namespace detail

// Writes `exception` and its nested exceptions (see above) with the stream's
// InsertNarrow(text, length) and width(0); returns the stream. Never throws.
template <class Stream, class = decltype(std::declval<Stream&>().InsertNarrow("", 0))>
Stream& operator<<(Stream& stream, const Exception& exception) noexcept {
    for (const Exception* current = &exception; current; current = current->Nested()) {
        if (current != &exception) {
            stream.InsertNarrow(";", 1);
            stream.width(0);
        }
        // Built, converted and freed one exception at a time.
        types::string_t narrow;
        if (detail::NarrowDisplayText(*current, narrow))
            stream.InsertNarrow(narrow.data(), narrow.length());
        else
            stream.InsertNarrow(detail::kDisplayTextConversionError, sizeof detail::kDisplayTextConversionError - 1);
        stream.width(0);
    }
    return stream;
}

}  // namespace oru
