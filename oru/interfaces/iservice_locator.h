// The host's service locator: where a module obtains its allocator and tracer.
#pragma once

#include "oru/interfaces/iobject.h"

namespace oru {

struct IServiceLocator : IObject {
    static constexpr unsigned IID = 0x84b5bc07u;

    // A non-negative result means `*out` holds a referenced pointer to the
    // service `iid` (the module passes 0 as `parameter`); negative is failure.
    virtual int GetInterface(unsigned iid, unsigned parameter, void** out) = 0;

protected:
    ~IServiceLocator() = default;
};

}  // namespace oru
