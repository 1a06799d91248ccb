/*
 * Hands code and description to the ResultCodeException base; what() gives only the class name,
 * without either.
 */
#include "oru/exception/system_exception.h"

namespace oru {

SystemException::SystemException(const char* file, int line, int code, const types::string16_t& description)
    : ExceptionBase(file, line, code, description) {}

const char* SystemException::what() const noexcept { return "SystemException"; }

}  // namespace oru
