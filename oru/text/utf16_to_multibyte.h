// Conversion of a UTF-16 text into the current locale's multibyte encoding,
// the reverse of Cast (cast.h); the trace line of an exception is written
// with it (oru/boundary/exception_insertion.h).
#pragma once

#include "oru/types/basic_string.h"

namespace oru::text {

// Replaces the content of `narrow` with `text` in the multibyte encoding of
// the current locale (LC_CTYPE). Code points are read as in UTF-16, an
// unpaired surrogate standing for itself; code point 0 becomes one zero byte,
// every other one is converted by wcrtomb from a fresh conversion state.
// Two passes: the whole size is measured, the string sized once (heap, new
// bytes zero), then the bytes are written.
// Returns false, `narrow` then being unspecified, when a code point cannot be
// represented in the locale or memory cannot be had. Never throws.
bool Utf16ToMultibyte(const types::string16_t& text, types::string_t& narrow) noexcept;

}  // namespace oru::text
