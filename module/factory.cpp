// The module's two entry points, the whole of its outside surface.

#include <atomic>

#include "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/factory_object.h"
#include "oru/object/object_module.h"
#include "oru/result_codes.h"

// A new factory object for AntiPhishingFactoryClassId on every call; every
// other class id is answered 0x80000043 with *factory null.
// A null `factory` returns 0x80000046 and writes nothing.
extern "C" __attribute__((visibility("default"))) int oruGetObjectFactory(oru::IServiceLocator* locator,
                                                                          unsigned class_id,
                                                                          oru::IObjectFactory** factory) {
    if (!factory) return oru::result::InvalidArgument;
    if (class_id == AntiPhishingFactoryClassId)
        return oru::detail::CreateFactoryObject<cf::services::anti_phishing::heuristic::AntiPhishingFactory>(locator,
                                                                                                             factory);
    *factory = nullptr;
    return oru::result::NotImplemented;
}

// 0 when no module object is alive, 1 otherwise: a snapshot, which a
// concurrent creation may make stale at once.
extern "C" __attribute__((visibility("default"))) int oruCanUnloadModule() {
    // Acquire: pairs with the release decrement of every destroyed object, so
    // that when the host sees 0 the destructions before it are complete.
    return oru::detail::ObjectModuleBase<int>::m_ref.load(std::memory_order_acquire) == 0 ? oru::result::Ok
                                                                                          : oru::result::False;
}
