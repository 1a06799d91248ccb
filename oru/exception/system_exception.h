// A failure reported by the platform or the content-filtering code, carrying
// a result code and a fixed description (raised directly or through
// cf::helpers::ThrowOruSystemException).
#pragma once

#include "oru/exception/exception_base.h"
#include "oru/exception/result_code_exception.h"

namespace oru {

class SystemException : public ExceptionBase<SystemException, ResultCodeException> {
public:
    // Thrown at `file`, `line` with `code` and a copy of `description` (same
    // allocator); no nested exception. Throws std::bad_alloc.
    SystemException(const char* file, int line, int code, const types::string16_t& description);

    // "SystemException". Text() is that of ResultCodeException.
    const char* what() const noexcept override;
};

}  // namespace oru
