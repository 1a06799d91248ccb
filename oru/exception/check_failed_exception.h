// A failed argument check: thrown with the source path and line of the check.
// It carries no code: oru::ManageException returns 0x80000072 ("Unknown
// exception") for it, the content-filtering dispatcher 0x80000040
// ("Unexpected").
#pragma once

#include "oru/exception/exception_base.h"

namespace oru {

class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> {
public:
    // Thrown at `file`, `line`; empty description, no nested exception.
    CheckFailedException(const char* file, int line) noexcept;

    // "CheckFailedException". Text() is the (empty) description.
    const char* what() const noexcept override;
};

}  // namespace oru
