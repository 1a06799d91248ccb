// The framework exceptions that carry a result code: ResultCodeException and
// its two kinds, SystemException (a platform or content-filtering failure)
// and GetInterfaceException (a failed service lookup).
//
// At an interface boundary the code becomes the operation's result:
// oru::ManageException gives 0x80000040 ("Unexpected") for a code of 0, the
// content-filtering dispatcher returns every code unchanged.
#pragma once

#include "oru/exception/exception.h"

namespace oru {

// Its Text() is the description, ": " when the description is not empty, then
// "0x", the code as eight lowercase hexadecimal digits, " (", the code's
// message (oru/result_messages.h) and ")":
//
//   u"Null tracer parameter", 0x80000046
//       -> "Null tracer parameter: 0x80000046 (Invalid argument)"
class ResultCodeException : public ExceptionBase<ResultCodeException, Exception> {
public:
    // Thrown at `file`, `line` with `code`, an empty description and no
    // nested exception.
    ResultCodeException(const char* file, int line, int code) noexcept;

    // As above with a copy of `description`; takes ownership of `nested`.
    // Throws std::bad_alloc.
    ResultCodeException(const char* file, int line, int code, const types::string16_t& description,
                        Exception* nested = nullptr);

    int Code() const noexcept { return m_code; }

    // "ResultCodeException".
    const char* what() const noexcept override;

    // "[description: ]0xXXXXXXXX (message)". Throws std::bad_alloc
    // (std::length_error at the string's size limit).
    types::string16_t Text() const override;

private:
    int m_code;
};

// A failure reported by the platform or the content-filtering code, carrying
// a result code and a fixed description (raised directly or through
// cf::helpers::ThrowOruSystemException).
class SystemException : public ExceptionBase<SystemException, ResultCodeException> {
public:
    // Thrown at `file`, `line` with `code` and a copy of `description` (same
    // allocator); no nested exception. Throws std::bad_alloc.
    SystemException(const char* file, int line, int code, const types::string16_t& description);

    // "SystemException". Text() is that of ResultCodeException.
    const char* what() const noexcept override;
};

// A failed service lookup: the locator answered the interface id `Iid()` with
// the failure `Code()`. Thrown by oru::GetInterface (oru/rtl/error_handling/
// objclient.h). Its Text() is that of ResultCodeException followed by
// ": iid:" and the id as eight lowercase hexadecimal digits, leading zeros
// kept.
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
