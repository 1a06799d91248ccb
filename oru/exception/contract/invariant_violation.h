// A broken invariant. The module raises none; an interface boundary that
// catches one returns 0x80000074.
#pragma once

#include "oru/exception/contract/exception.h"
#include "oru/exception/exception_base.h"

namespace oru {
namespace contract {

class InvariantViolation : public ExceptionBase<InvariantViolation, contract::Exception> {
public:
    // The constructors of oru::Exception: (file, line) and (file, line,
    // description, nested).
    using ExceptionBase<InvariantViolation, contract::Exception>::ExceptionBase;

    // "InvariantViolation".
    const char* what() const noexcept override;
};

}  // namespace contract
}  // namespace oru
