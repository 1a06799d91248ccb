// The code texts of the result-code exceptions, built with the formatting
// functions of oru/stream:
//
//   ResultCodeText(u"Null tracer parameter", 0x80000046)
//       -> "Null tracer parameter: 0x80000046 (Invalid argument)"
//   AppendInterfaceId(text, 0x6ef3329)  appends ": iid:06ef3329"
#pragma once

#include "oru/types/basic_string.h"

namespace oru {
namespace detail {

// Returns a copy of `description` (same allocator), then ": " when it is not
// empty, "0x", `code` as eight lowercase hexadecimal digits, " (", the code's
// message and ")". Throws std::bad_alloc (std::length_error at the string's
// size limit).
types::string16_t ResultCodeText(const types::string16_t& description, int code);

// Appends ": " when `text` is not empty, then "iid:" and `iid` as eight
// lowercase hexadecimal digits. Throws as ResultCodeText.
void AppendInterfaceId(types::string16_t& text, unsigned iid);

}  // namespace detail
}  // namespace oru
