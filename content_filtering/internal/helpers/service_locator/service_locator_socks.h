// The wrapping service locator: answers requests for one interface I with an
// object of its own and passes every other request to the locator it wraps.
// Only ServiceLocatorSocks<oru::ITracer> is used: it hands out the tagging
// tracer (cf::TracerSocks), so everything built from it traces with the
// module's prefix.
//
//     oru::objptr_t<oru::IServiceLocator> locator =
//         cf::ServiceLocatorSocks<oru::ITracer>::Create(host_locator, tracer.get());
//
// Nothing changes after creation; any number of threads may use it.
#pragma once

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "content_filtering/internal/helpers/object/new_wrapper_object.h"
#include "oru/exception/throw_site.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/non_copyable.h"
#include "oru/object/objptr.h"
#include "oru/object/service_strategy.h"
#include "oru/result_codes.h"

namespace cf {

template <class I>
class ServiceLocatorSocks : public oru::IServiceLocator,
                            private oru::ObjectRootEx<oru::StandardServiceStrategy>,
                            private oru::NonCopyable {
public:
    using primary_interface = oru::IServiceLocator;

    // A new wrapping locator (reference count 1, the caller's) over `locator`
    // that serves `served` (a new reference) for I::IID. Throws:
    // - cf::helpers::LogicError (0x80000046) for a null locator (at
    //   kLocatorCheck) or a null `served` (at kServedCheck);
    // - oru::SystemException (at kCreateFailed) with the code oru::ManageException
    //   gives when the object or its service strategy cannot be made (its
    //   line goes to the locator's tracer).
    // Nothing is left allocated or referenced when it throws.
    static oru::objptr_t<oru::IServiceLocator> Create(oru::IServiceLocator* locator, I* served) {
        if (!locator)
            helpers::ThrowLogicError("Create", kLocatorCheck.path, kLocatorCheck.line,
                                     "ServiceLocatorSocks::Create(): service locator requiered",
                                     oru::result::InvalidArgument);
        if (!served)
            helpers::ThrowLogicError("Create", kServedCheck.path, kServedCheck.line,
                                     "ServiceLocatorSocks::Create(): what is these socks about without interface?",
                                     oru::result::InvalidArgument);
        ServiceLocatorSocks* const socks = helpers::NewWrapperObject<ServiceLocatorSocks>(
            locator, kCreateFailed, "ServiceLocatorSocks::Create(): failed to create an object");
        socks->m_served = oru::objptr_t<I>(served);
        return oru::objptr_t<oru::IServiceLocator>::attach(socks);
    }

    // A null `out` returns 0x80000046. I::IID: the served object with a new
    // reference, 0. oru::IServiceLocator::IID: the wrapped locator (not this
    // wrapper) with a new reference, 0. Any other id: the wrapped locator's
    // answer, unchanged.
    int GetInterface(unsigned iid, unsigned parameter, void** out) override {
        if (!out) return oru::result::InvalidArgument;
        if (iid == I::IID) return Hand(m_served.get(), out);
        if (iid == oru::IServiceLocator::IID) return Hand(this->m_pServiceLocator, out);
        return this->m_pServiceLocator->GetInterface(iid, parameter, out);
    }

protected:
    // Builds the service strategy from `locator`; the served object is set
    // by Create.
    explicit ServiceLocatorSocks(oru::IServiceLocator* locator) : ObjectRootEx(locator) {}
    ~ServiceLocatorSocks() = default;

private:
    static constexpr char kSourcePath[] = "content_filtering/internal/helpers/service_locator/service_locator_socks";
    static constexpr oru::ThrowSite kLocatorCheck{kSourcePath, 41};
    static constexpr oru::ThrowSite kServedCheck{kSourcePath, 44};
    static constexpr oru::ThrowSite kCreateFailed{kSourcePath, 50};

    template <class J>
    static int Hand(J* object, void** out) noexcept {
        object->AddRef();
        *out = object;
        return oru::result::Ok;
    }

    oru::objptr_t<I> m_served;
};

}  // namespace cf
