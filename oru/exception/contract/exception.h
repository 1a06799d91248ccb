// The root of the contract violations (a broken precondition, invariant or
// postcondition). The module raises none; interface boundaries recognise
// each kind and return its own code.
#pragma once

#include "oru/exception/exception_base.h"

namespace oru {
namespace contract {

class Exception : public ExceptionBase<contract::Exception, oru::Exception> {
public:
    // The constructors of oru::Exception: (file, line) and (file, line,
    // description, nested).
    using ExceptionBase<contract::Exception, oru::Exception>::ExceptionBase;

    // "ContractException".
    const char* what() const noexcept override;
};

}  // namespace contract
}  // namespace oru
