// The contract violations: a broken precondition, invariant or postcondition,
// all deriving from oru::contract::Exception. The module raises none;
// oru::ManageException recognises each kind and returns its own code
// (0x80000073, 0x80000074, 0x80000075), the content-filtering dispatcher
// 0x80000040 ("Unexpected") for any of them.
//
// Each takes the constructors of oru::Exception: (file, line) and (file,
// line, description, nested); each what() names its class.
#pragma once

#include "oru/exception/exception.h"

namespace oru::contract {

// The root of the contract violations. what(): "ContractException".
class Exception : public ExceptionBase<contract::Exception, oru::Exception> {
public:
    using ExceptionBase<contract::Exception, oru::Exception>::ExceptionBase;
    const char* what() const noexcept override;
};

// A broken precondition. what(): "RequireViolation".
class RequireViolation : public ExceptionBase<RequireViolation, contract::Exception> {
public:
    using ExceptionBase<RequireViolation, contract::Exception>::ExceptionBase;
    const char* what() const noexcept override;
};

// A broken invariant. what(): "InvariantViolation".
class InvariantViolation : public ExceptionBase<InvariantViolation, contract::Exception> {
public:
    using ExceptionBase<InvariantViolation, contract::Exception>::ExceptionBase;
    const char* what() const noexcept override;
};

// A broken postcondition. what(): "EnsureViolation".
class EnsureViolation : public ExceptionBase<EnsureViolation, contract::Exception> {
public:
    using ExceptionBase<EnsureViolation, contract::Exception>::ExceptionBase;
    const char* what() const noexcept override;
};

}  // namespace oru::contract
