/*
 * Fixes the description as empty by offering only the throw site; copying and rethrowing come from
 * ExceptionBase.
 */
#include "oru/exception/check_failed_exception.h"

namespace oru {

CheckFailedException::CheckFailedException(const char* file, int line) noexcept : ExceptionBase(file, line) {}

const char* CheckFailedException::what() const noexcept { return "CheckFailedException"; }

}  // namespace oru
