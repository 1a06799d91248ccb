// A framework failure without a result code. The module never raises one; it
// is recognised when caught: oru::ManageException returns 0x80000072
// ("Unknown exception") for it, the content-filtering dispatcher 0x80000040
// ("Unexpected").
#pragma once

#include "oru/exception/exception_base.h"

namespace oru {

class RuntimeError : public ExceptionBase<RuntimeError, Exception> {
public:
    // The constructors of oru::Exception: (file, line) and (file, line,
    // description, nested).
    using ExceptionBase<RuntimeError, Exception>::ExceptionBase;

    // "RuntimeError".
    const char* what() const noexcept override;
};

}  // namespace oru
