// The construction step of the module's wrapper objects (the tagging tracer,
// the wrapping locator): make the object, or convert what its construction
// threw and raise the wrapper's own failure.
//
//     TracerSocks* socks = helpers::NewWrapperObject<TracerSocks>(locator, kCreateFailed,
//                                                                 "TracerSocks:: Create() failed to create an object");
#pragma once

#include <cstddef>

#include "content_filtering/internal/helpers/exception/throw_oru_system_exception.h"
#include "oru/boundary/construction_failure.h"
#include "oru/exception/throw_site.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/object.h"

namespace cf::helpers {

// Returns a new oru::Object<T, oru::SimpleObjectFactory>(locator) holding its
// creation reference. When making it throws (its memory, its service
// strategy's lookups), the memory is already freed and the module count
// restored; the exception is converted at once (oru::detail::
// ConstructionFailure: one level-300 line on the locator's tracer, a failure
// code) and oru::SystemException is raised at `site` with that code and
// `description` (ThrowOruSystemException). Whoever made the wrapper sees only
// that SystemException; the factory that converts it in turn writes a second
// line (oru/object/generic_object_factory.h says why).
template <class T, std::size_t N>
T* NewWrapperObject(oru::IServiceLocator* locator, const oru::ThrowSite& site, const char (&description)[N]) {
    try {
        return new oru::Object<T, oru::SimpleObjectFactory>(locator);
    } catch (...) {
        const int code = oru::detail::ConstructionFailure(locator);
        ThrowOruSystemException(site.path, site.line, "Create", code, description);
    }
}

}  // namespace cf::helpers
