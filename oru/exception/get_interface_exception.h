// A failed service lookup: the locator answered the interface id `Iid()` with
// the failure `Code()`. Thrown by oru::GetInterface (oru/rtl/error_handling/
// objclient.h).
//
// Its Text() is that of ResultCodeException followed by ": iid:" and the id as
// eight lowercase hexadecimal digits, leading zeros kept.
#pragma once

#include "oru/exception/exception_base.h"
#include "oru/exception/result_code_exception.h"

namespace oru {

class GetInterfaceException : public ExceptionBase<GetInterfaceException, ResultCodeException> {
public:
    // Thrown at `file`, `line` for the lookup of `iid` that failed with
    // `code`; empty description, no nested exception.
    GetInterfaceException(unsigned iid, const char* file, int line, int code) noexcept;

    unsigned Iid() const noexcept { return m_iid; }

    // "GetInterfaceException".
    const char* what() const noexcept override;

    // "0xXXXXXXXX (message): iid:XXXXXXXX". Throws std::bad_alloc.
    types::string16_t Text() const override;

private:
    unsigned m_iid;
};

}  // namespace oru
