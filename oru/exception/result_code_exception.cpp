/*
 * Adds a result code to the base exception and derives the text from it on each call, so nothing
 * formatted is stored.
 */
#include "oru/exception/result_code_exception.h"

#include "oru/exception/result_code_text.h"

namespace oru {

ResultCodeException::ResultCodeException(const char* file, int line, int code) noexcept
    : ExceptionBase(file, line), m_code(code) {}

// If copying `description` throws, the Exception constructor has already deleted `nested`; callers
// must not delete it.
ResultCodeException::ResultCodeException(const char* file, int line, int code,
                                         const types::string16_t& description, Exception* nested)
    : ExceptionBase(file, line, description, nested), m_code(code) {}

const char* ResultCodeException::what() const noexcept { return "ResultCodeException"; }

types::string16_t ResultCodeException::Text() const { return detail::ResultCodeText(Description(), m_code); }

}  // namespace oru
