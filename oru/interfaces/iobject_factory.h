// An object factory, handed to the host by oruGetObjectFactory.
#pragma once

#include "oru/interfaces/iobject.h"
#include "oru/interfaces/iservice_locator.h"

namespace oru {

struct IObjectFactory : IObject {
    static constexpr unsigned IID = 0x80077a33u;

    // Creates one object with the services of `locator`; on success `*out`
    // holds the caller's one reference to it, answering `iid`.
    virtual int CreateInstance(IServiceLocator* locator, unsigned iid, void** out) = 0;

protected:
    ~IObjectFactory() = default;
};

}  // namespace oru
