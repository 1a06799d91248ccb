// The exception that the content-filtering code raises for a usage error (a
// missing argument): a standard logic error that also carries Boost error
// information (a result code and a description, see except_info.h) and a
// Boost throw location.
//
// Raise it with ThrowLogicError, which records the throw site and attaches
// both error infos; ExceptionDispatcher reads the result code back.
#pragma once

#include <stdexcept>
#include <string>

#include <boost/exception/exception.hpp>

#include "content_filtering/internal/helpers/exception/except_info.h"

namespace cf::helpers {

class LogicError : public virtual std::logic_error, public virtual boost::exception {
public:
    // `message` becomes the std::logic_error message. Throws std::bad_alloc.
    explicit LogicError(const std::string& message);

    // Boost's verbose diagnostic text of this exception: the throw location
    // line ("path(line): Throw in function name"), the dynamic type, and one
    // "[tag*] = value" line per attached error info. The std::logic_error
    // message is not part of it. The text lives in the error-info container
    // that copies of this exception share and stays valid until what() is
    // called again on one of them. If Boost cannot build it (no memory), the
    // std::logic_error message is returned instead.
    const char* what() const noexcept override;
};

// Throws a LogicError built from `description` whose Boost throw location is
// `function` (the raising function's bare name), `file` and `line` (static
// texts: Boost keeps the pointers), with `description` attached as
// DescriptionInfo and `result` as ResultInfo. The exception thrown is exactly
// a LogicError. Throws std::bad_alloc instead when memory runs out.
[[noreturn]] void ThrowLogicError(const char* function, const char* file, int line, const std::string& description,
                                  int result);

}  // namespace cf::helpers
