// The key functions of the failures without a code.
#include "oru/exception/failure_exceptions.h"

namespace oru {

CheckFailedException::CheckFailedException(const char* file, int line) noexcept : ExceptionBase(file, line) {}

const char* CheckFailedException::what() const noexcept { return "CheckFailedException"; }

const char* RuntimeError::what() const noexcept { return "RuntimeError"; }

}  // namespace oru
