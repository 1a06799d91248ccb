#include "oru/exception/contract/ensure_violation.h"

namespace oru {
namespace contract {

const char* EnsureViolation::what() const noexcept { return "EnsureViolation"; }

}  // namespace contract
}  // namespace oru
