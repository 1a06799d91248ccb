// A framework exception that carries a result code.
//
// Its Text() is the description, ": " when the description is not empty, then
// "0x", the code as eight lowercase hexadecimal digits, " (", the code's
// message (oru/result_messages.h) and ")". At an interface boundary the code
// becomes the operation's result: oru::ManageException gives 0x80000040
// ("Unexpected") for a code of 0, the content-filtering dispatcher returns
// every code unchanged.
#pragma once

#include "oru/exception/exception_base.h"

namespace oru {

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

    // "[description: ]0xXXXXXXXX (message)". Throws std::bad_alloc.
    types::string16_t Text() const override;

private:
    int m_code;
};

}  // namespace oru
