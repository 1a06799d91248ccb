#include "oru/exception/exception_insertion.h"

#include "oru/exception/utf16_to_multibyte.h"

namespace oru {
namespace detail {

bool NarrowDisplayText(const Exception& exception, types::string_t& narrow) noexcept {
    // DisplayText answers memory exhaustion itself with an empty text; what
    // still leaves it (std::bad_cast for an undecodable what() or path) takes
    // the stand-in text.
    try {
        const types::string16_t display = exception.DisplayText();
        return Utf16ToMultibyte(display, narrow);
    } catch (...) {
        return false;
    }
}

}  // namespace detail
}  // namespace oru
