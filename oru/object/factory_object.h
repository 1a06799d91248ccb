// The factory object of a module class: what a module's oruGetObjectFactory
// hands out for a class it serves.
//
//     return oru::detail::CreateFactoryObject<MyClass>(locator, factory);
#pragma once

#include "oru/boundary/construction_failure.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/generic_object_factory.h"
#include "oru/object/object.h"
#include "oru/result_codes.h"

namespace oru::detail {

// The factory object of class T: it makes oru::Object<T, LocatorObjectFactory>
// objects from the host allocator.
template <class T>
using FactoryObject = Object<GenericObjectFactory<T, Object<T, LocatorObjectFactory>>, SimpleObjectFactory>;

// Creates a new factory object of class T on the global heap and stores it in
// *factory with the caller's one reference; returns 0. `locator` is used only
// to report a failure: the exception (memory exhaustion) is converted and
// traced at level 300 through its tracer (construction_failure.h), its code
// returned and *factory left unwritten, the live count as before. A null
// `factory` returns 0x80000046. Throws nothing.
template <class T>
int CreateFactoryObject(IServiceLocator* locator, IObjectFactory** factory) noexcept {
    if (!factory) return result::InvalidArgument;
    FactoryObject<T>* created;
    try {
        created = new FactoryObject<T>();
    } catch (...) {
        return ConstructionFailure(locator);
    }
    // The caller's reference replaces the creation reference.
    *factory = created;
    created->AddRef();
    created->Release();
    return result::Ok;
}

}  // namespace oru::detail
