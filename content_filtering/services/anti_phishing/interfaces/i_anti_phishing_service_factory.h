// The class the module serves: create it through the factory that
// oruGetObjectFactory returns for AntiPhishingFactoryClassId, asking for
// IAntiPhishingServiceFactory::IID.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service.h"
#include "oru/interfaces/iio.h"
#include "oru/interfaces/iobject.h"

constexpr unsigned AntiPhishingFactoryClassId = 0xd0ffbc1eu;

struct IAntiPhishingServiceFactory : oru::IObject {
    static constexpr unsigned IID = 0xf785f72cu;

    // `io` must not be null; `*service` must be null and receives the
    // caller's one reference to a new service.
    virtual int CreateAntiPhishingService(oru::IIO* io, IAntiPhishingService** service) = 0;

protected:
    ~IAntiPhishingServiceFactory() = default;
};
