// The key functions of the contract violations: their vtables and type
// information are emitted here, once.
#include "oru/exception/contract_exceptions.h"

namespace oru::contract {

const char* Exception::what() const noexcept { return "ContractException"; }
const char* RequireViolation::what() const noexcept { return "RequireViolation"; }
const char* InvariantViolation::what() const noexcept { return "InvariantViolation"; }
const char* EnsureViolation::what() const noexcept { return "EnsureViolation"; }

}  // namespace oru::contract
