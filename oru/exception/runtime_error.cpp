/*
 * Returns a fixed literal, so what() allocates nothing and cannot fail.
 */
#include "oru/exception/runtime_error.h"

namespace oru {

const char* RuntimeError::what() const noexcept { return "RuntimeError"; }

}  // namespace oru
