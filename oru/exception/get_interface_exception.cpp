/*
 * Extends the result-code text with the interface id whose lookup failed.
 */
#include "oru/exception/get_interface_exception.h"

#include "oru/exception/result_code_text.h"

namespace oru {

GetInterfaceException::GetInterfaceException(unsigned iid, const char* file, int line, int code) noexcept
    : ExceptionBase(file, line, code), m_iid(iid) {}

const char* GetInterfaceException::what() const noexcept { return "GetInterfaceException"; }

types::string16_t GetInterfaceException::Text() const {
    // The qualified call bypasses virtual dispatch; a plain Text() would call this function again
    // without end.
    types::string16_t text = ResultCodeException::Text();
    detail::AppendInterfaceId(text, m_iid);
    return text;
}

}  // namespace oru
