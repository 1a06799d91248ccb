// oru::GenericObjectFactory<T, ObjectT>: the object factory (oru::IObjectFactory)
// that makes ObjectT = oru::Object<T, oru::LocatorObjectFactory> objects in
// memory from the host allocator. It keeps no services: the host passes its
// service locator again to each CreateInstance. It lives itself as
// oru::Object<GenericObjectFactory<...>, oru::SimpleObjectFactory>.
#pragma once

#include <new>

#include "oru/boundary/construction_failure.h"
#include "oru/detail/allocate_raw.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/object.h"
#include "oru/object/objptr.h"
#include "oru/object/service_strategy.h"
#include "oru/result_codes.h"

namespace oru {

template <class T, class ObjectT>
class GenericObjectFactory : public ObjectRootEx<NoServiceStrategy>, public IObjectFactory {
public:
    using primary_interface = IObjectFactory;

    // Makes one ObjectT with the services of `locator`. On success (0) *out
    // holds the caller's one reference to it, answering `iid`. Otherwise no
    // object survives, the live-object count is as before, and the result is:
    // - 0x80000046 for a null `out` or `locator` (nothing is called or written);
    // - the locator's negative result when it yields no allocator, and
    //   0x80000040 when it reports success without one, for this lookup or
    //   for the object's own (then the object is unmade, FinalRelease
    //   included, before FinalConstruct);
    // - the code of the exception thrown while allocating (0x80000041 for a
    //   null block) or building T, or by FinalConstruct, converted and traced
    //   at level 300 through the locator's tracer (construction_failure.h);
    // - the negative result of FinalConstruct (after which FinalRelease has run);
    // - 0x80000001 with *out null when the object does not answer `iid`.
    // *out is written only by the final QueryInterface. Throws nothing.
    int CreateInstance(IServiceLocator* locator, unsigned iid, void** out) noexcept override {
        if (!out || !locator) return result::InvalidArgument;

        objptr_t<IAllocator> allocator;
        const int found = locator->GetInterface(IAllocator::IID, 0, allocator.put_void());
        if (result::IsFailure(found)) return found;
        if (!allocator) return result::Unexpected;

        ObjectT* object = nullptr;
        int code = result::Ok;
        try {
            void* const block = detail::allocate_raw(allocator.get(), sizeof(ObjectT));
            try {
                object = new (block) ObjectT(locator);
            } catch (...) {
                // The failed construction has lowered the live count again;
                // the block is ours to return.
                detail::deallocate_raw(allocator.get(), block);
                throw;
            }
        } catch (...) {
            // When T's constructor made a wrapper that failed (the module's
            // factory wraps the tracer and the locator), the wrapper has
            // already converted its own cause, written one line and thrown
            // oru::SystemException with that code. That exception is
            // converted again here, so one failure gives two level-300
            // lines: the cause, then the SystemException carrying its code.
            code = detail::ConstructionFailure(locator);
        }
        if (code == result::Ok && !object->m_pAllocator) {
            // The object's own lookup gave no allocator, so it could not
            // return its memory itself: unmake it through the one that gave it.
            LocatorObjectFactory::Unmake(object, allocator.get());
            code = result::Unexpected;
        }
        // The object keeps its own reference through its strategy.
        allocator.reset();
        if (code != result::Ok) return code;

        int constructed;
        try {
            constructed = object->FinalConstruct();
        } catch (...) {
            constructed = detail::ConstructionFailure(locator);
        }
        if (result::IsFailure(constructed)) {
            object->Release();
            return constructed;
        }

        const int answered = object->QueryInterface(iid, out);
        object->Release();
        return answered;
    }
};

}  // namespace oru
