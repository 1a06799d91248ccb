// The conversion of an exception thrown while an object is being made into
// the result of the creating operation.
#pragma once

#include "oru/boundary/manage_exception.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/result_codes.h"

namespace oru::detail {

// Call only from inside a catch handler. Converts the exception being handled
// with oru::ManageException(locator, "Exception during object construction: ")
// (one line at level 300 on the locator's tracer, if it has one) and returns
// its code; a code that is not a failure becomes 0x80000040 ("Unexpected"),
// since no object exists and success must not be reported. Throws nothing.
inline int ConstructionFailure(IServiceLocator* locator) noexcept {
    const int code = ManageException(locator, "Exception during object construction: ");
    return result::IsFailure(code) ? code : result::Unexpected;
}

}  // namespace oru::detail
