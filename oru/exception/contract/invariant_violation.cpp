/*
 * Names the violation for display texts; ExceptionBase supplies copying and rethrowing.
 */
#include "oru/exception/contract/invariant_violation.h"

namespace oru {
namespace contract {

const char* InvariantViolation::what() const noexcept { return "InvariantViolation"; }

}  // namespace contract
}  // namespace oru
