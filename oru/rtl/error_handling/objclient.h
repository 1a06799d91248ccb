// The typed service lookup: asks a service locator for the interface I and
// turns a failed lookup into an exception.
#pragma once

#include "oru/exception/result_code_exceptions.h"
#include "oru/exception/throw_site.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/objptr.h"
#include "oru/result_codes.h"

namespace oru {

namespace detail {

// The site every failed lookup records. Its path names no file: the lookup
// is in this header, oru/rtl/error_handling/objclient.h.
inline constexpr ThrowSite kGetInterfaceFailed{"oru/rtl/error_handling/../objclient", 104};

}  // namespace detail

// Returns the locator's answer for I::IID (with `parameter`, 0 in this
// module), holding the reference it gave. A non-negative result with a null
// pointer is returned as a null pointer. Throws oru::GetInterfaceException
// carrying I::IID and the locator's result when that result is negative
// (any pointer the locator left is released first); a null `locator` counts
// as the result 0x80000046 ("Invalid argument").
template <class I>
objptr_t<I> GetInterface(IServiceLocator* locator, unsigned parameter) {
    objptr_t<I> service;
    const int code = locator ? locator->GetInterface(I::IID, parameter, service.put_void()) : result::InvalidArgument;
    if (code < 0) {
        service.reset();
        throw GetInterfaceException(I::IID, detail::kGetInterfaceFailed.path, detail::kGetInterfaceFailed.line, code);
    }
    return service;
}

}  // namespace oru
