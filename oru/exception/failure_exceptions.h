// The framework failures that carry no result code. When caught at an
// interface boundary, oru::ManageException returns 0x80000072 ("Unknown
// exception") for them, the content-filtering dispatcher 0x80000040
// ("Unexpected").
#pragma once

#include "oru/exception/exception.h"

namespace oru {

// A failed argument check, thrown with the source path and line of the check.
class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> {
public:
    // Thrown at `file`, `line`; empty description, no nested exception.
    CheckFailedException(const char* file, int line) noexcept;

    // "CheckFailedException". Text() is the (empty) description.
    const char* what() const noexcept override;
};

// A failure of any other kind. The module never raises one; it is recognised
// when caught.
class RuntimeError : public ExceptionBase<RuntimeError, Exception> {
public:
    // The constructors of oru::Exception: (file, line) and (file, line,
    // description, nested).
    using ExceptionBase<RuntimeError, Exception>::ExceptionBase;

    // "RuntimeError".
    const char* what() const noexcept override;
};

}  // namespace oru
