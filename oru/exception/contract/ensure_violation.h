// A broken postcondition. The module raises none; oru::ManageException
// returns 0x80000075 for one (the content-filtering dispatcher, 0x80000040).
#pragma once

#include "oru/exception/contract/exception.h"
#include "oru/exception/exception_base.h"

namespace oru {
namespace contract {

class EnsureViolation : public ExceptionBase<EnsureViolation, contract::Exception> {
public:
    // The constructors of oru::Exception: (file, line) and (file, line,
    // description, nested).
    using ExceptionBase<EnsureViolation, contract::Exception>::ExceptionBase;

    // "EnsureViolation".
    const char* what() const noexcept override;
};

}  // namespace contract
}  // namespace oru
