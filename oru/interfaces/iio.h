// An opaque host data object. The module receives such pointers, never calls
// them and takes no reference on them.
#pragma once

#include "oru/interfaces/iobject.h"

namespace oru {

struct IIO : IObject {
protected:
    ~IIO() = default;
};

}  // namespace oru
