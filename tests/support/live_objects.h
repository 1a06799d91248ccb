// The module's live-object count as a test reads it: a test notes it before
// it makes objects and expects it back once they are released.
#pragma once

#include "oru/object/object_module.h"

namespace test_support {

// Objects of the object model alive now in this program.
inline int LiveObjects() { return oru::detail::ObjectModuleBase<int>::m_ref.load(); }

}  // namespace test_support
