// A broken invariant. The module raises none; oru::ManageException returns
// 0x80000074 for one (the content-filtering dispatcher, 0x80000040).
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
