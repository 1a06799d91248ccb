// An exception and its nested chain written into a trace stream.
#include "oru/boundary/exception_insertion.h"

#include "oru/text/utf16_to_multibyte.h"

namespace oru::detail {

bool NarrowDisplayText(const Exception& exception, types::string_t& narrow) noexcept {
    // DisplayText answers memory exhaustion itself with an empty text; what
    // still leaves it (std::bad_cast for an undecodable what() or path) takes
    // the stand-in text.
    try {
        const types::string16_t display = exception.DisplayText();
        return text::Utf16ToMultibyte(display, narrow);
    } catch (...) {
        return false;
    }
}

}  // namespace oru::detail
