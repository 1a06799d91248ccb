/*
 * Both functions append their pieces in reading order to one string. ResultCodeText works on its
 * own copy, while AppendInterfaceId changes the caller's string, so pieces already added stay
 * there if a later append throws.
 */
#include "oru/exception/result_code_text.h"

#include "oru/result_messages.h"
#include "oru/stream/format_options.h"
#include "oru/stream/stream_put.h"

namespace oru {
namespace detail {

namespace {

// A text as it stands, and a 32-bit number as eight hexadecimal digits.
constexpr stream::format_options_t kPlainText = {0, 10, -1, 1, u' ', false};
constexpr stream::format_options_t kHexField = {8, 16, -1, 1, u'0', false};

template <unsigned N>
void AppendLiteral(types::string16_t& text, const char16_t (&piece)[N]) {
    // N counts the terminating zero, which must stay out of the text: u": " has N = 3 and adds 2
    // units.
    text.append_by_traits(piece, N - 1);
}

void AppendHex(types::string16_t& text, unsigned value) {
    stream::stream_put_uint(text, kHexField, value, kHexField.base, nullptr, 0);
}

}  // namespace

types::string16_t ResultCodeText(const types::string16_t& description, int code) {
    types::string16_t text(description);
    if (!text.empty()) AppendLiteral(text, u": ");
    stream::stream_put_cstr(text, kPlainText, "0x");
    // The cast keeps the bits, so a negative code such as -2147483578 prints as 80000046, without
    // a sign.
    AppendHex(text, static_cast<unsigned>(code));
    AppendLiteral(text, u" (");
    const char16_t* message = ResultMessage(code);
    text.append_by_traits(message, static_cast<unsigned>(ResultMessageLength(message)));
    AppendLiteral(text, u")");
    return text;
}

void AppendInterfaceId(types::string16_t& text, unsigned iid) {
    if (!text.empty()) AppendLiteral(text, u": ");
    stream::stream_put_cstr(text, kPlainText, "iid:");
    AppendHex(text, iid);
}

}  // namespace detail
}  // namespace oru
