#include "oru/exception/contract/require_violation.h"

namespace oru {
namespace contract {

const char* RequireViolation::what() const noexcept { return "RequireViolation"; }

}  // namespace contract
}  // namespace oru
