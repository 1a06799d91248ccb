// The text of a result code, from the result message table.
#include "heurap_host/result_text.h"

#include <cstdio>

#include "oru/result_messages.h"

namespace heurap {
namespace host {

// The messages are plain ASCII, so their narrow form is their UTF-8 form.
std::string ResultMessageUtf8(int code) { return oru::ResultMessageAscii(code); }

std::string HexWord(unsigned value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "0x%08x", value);
    return digits;
}

std::string ResultText(int code) {
    return HexWord(static_cast<unsigned>(code)) + " (" + oru::ResultMessageAscii(code) + ")";
}

}  // namespace host
}  // namespace heurap
