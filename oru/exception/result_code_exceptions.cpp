// The result-code exceptions and the code texts they show, built with the
// formatting functions of oru/stream.
#include "oru/exception/result_code_exceptions.h"

#include "oru/result_messages.h"
#include "oru/stream/format_options.h"
#include "oru/stream/stream_put.h"

namespace oru {

namespace {

// A text as it stands, and a 32-bit number as eight hexadecimal digits.
constexpr stream::format_options_t kPlainText = {0, 10, -1, 1, u' ', false};
constexpr stream::format_options_t kHexField = {8, 16, -1, 1, u'0', false};

template <unsigned N>
void AppendLiteral(types::string16_t& text, const char16_t (&piece)[N]) {
    text.append_by_traits(piece, N - 1);
}

void AppendHex(types::string16_t& text, unsigned value) {
    stream::stream_put_uint(text, kHexField, value, kHexField.base, nullptr, 0);
}

// A copy of `description` (same allocator), then ": " when it is not empty,
// "0x", `code` as eight hexadecimal digits, " (", the code's message and ")".
types::string16_t ResultCodeText(const types::string16_t& description, int code) {
    types::string16_t text(description);
    if (!text.empty()) AppendLiteral(text, u": ");
    stream::stream_put_cstr(text, kPlainText, "0x");
    AppendHex(text, static_cast<unsigned>(code));
    AppendLiteral(text, u" (");
    const char16_t* message = ResultMessage(code);
    text.append_by_traits(message, static_cast<unsigned>(detail::ResultMessageLength(message)));
    AppendLiteral(text, u")");
    return text;
}

// Appends ": " when `text` is not empty, then "iid:" and `iid` as eight
// hexadecimal digits.
void AppendInterfaceId(types::string16_t& text, unsigned iid) {
    if (!text.empty()) AppendLiteral(text, u": ");
    stream::stream_put_cstr(text, kPlainText, "iid:");
    AppendHex(text, iid);
}

}  // namespace

ResultCodeException::ResultCodeException(const char* file, int line, int code) noexcept
    : ExceptionBase(file, line), m_code(code) {}

ResultCodeException::ResultCodeException(const char* file, int line, int code, const types::string16_t& description,
                                         Exception* nested)
    : ExceptionBase(file, line, description, nested), m_code(code) {}

const char* ResultCodeException::what() const noexcept { return "ResultCodeException"; }

types::string16_t ResultCodeException::Text() const { return ResultCodeText(Description(), m_code); }

SystemException::SystemException(const char* file, int line, int code, const types::string16_t& description)
    : ExceptionBase(file, line, code, description) {}

const char* SystemException::what() const noexcept { return "SystemException"; }

GetInterfaceException::GetInterfaceException(unsigned iid, const char* file, int line, int code) noexcept
    : ExceptionBase(file, line, code), m_iid(iid) {}

const char* GetInterfaceException::what() const noexcept { return "GetInterfaceException"; }

types::string16_t GetInterfaceException::Text() const {
    types::string16_t text = ResultCodeException::Text();
    AppendInterfaceId(text, m_iid);
    return text;
}

}  // namespace oru
