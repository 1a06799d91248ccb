// The heuristic anti-phishing service factory: the one class the module
// serves (class id AntiPhishingFactoryClassId).
//
// A host obtains it through the module's object factory; it lives only as
// oru::Object<AntiPhishingFactory, oru::LocatorObjectFactory>, in memory
// from the host allocator. Its one operation creates the service.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/non_copyable.h"
#include "oru/object/service_strategy.h"

namespace cf {
namespace services {
namespace anti_phishing {
namespace heuristic {

class AntiPhishingFactory : public IAntiPhishingServiceFactory,
                            public oru::ObjectRootEx<oru::StandardServiceStrategy>,
                            private oru::NonCopyable {
public:
    using primary_interface = IAntiPhishingServiceFactory;

    explicit AntiPhishingFactory(oru::IServiceLocator* locator);

    // Second construction step; returns a result code.
    int FinalConstruct();
    // First destruction step.
    void FinalRelease();

    int CreateAntiPhishingService(oru::IIO* io, IAntiPhishingService** service) override;
};

}  // namespace heuristic
}  // namespace anti_phishing
}  // namespace services
}  // namespace cf
