// The text a host shows for a result code: "0x80000041 (Out of memory)", the
// code as eight lowercase hexadecimal digits and the message of the result
// message table (oru/result_messages.h), converted to UTF-8; and the same
// digits alone, for ids.
#pragma once

#include <string>

namespace heurap {
namespace host {

// Returns "0xXXXXXXXX (MESSAGE)". Throws std::bad_alloc.
std::string ResultText(int code);

// Returns "0xXXXXXXXX": a code or an id as eight lowercase hexadecimal
// digits. Throws std::bad_alloc.
std::string HexWord(unsigned value);

// Returns the message alone, in UTF-8. Throws std::bad_alloc.
std::string ResultMessageUtf8(int code);

}  // namespace host
}  // namespace heurap
