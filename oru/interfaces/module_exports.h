// The two entry points of a module, exported unmangled, and their pointer
// types for a host that looks them up with dlsym.
#pragma once

#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/iservice_locator.h"

extern "C" {

// Returns 0 and a factory for `class_id` in `*factory` (one reference for the
// caller), or a failure code.
int oruGetObjectFactory(oru::IServiceLocator* locator, unsigned class_id, oru::IObjectFactory** factory);

// Returns 0 when no object of the module is alive (it may be unloaded), 1
// ("False") otherwise.
int oruCanUnloadModule();
}

namespace oru {

using GetObjectFactoryFn = int (*)(IServiceLocator*, unsigned, IObjectFactory**);
using CanUnloadModuleFn = int (*)();

inline constexpr const char kGetObjectFactorySymbol[] = "oruGetObjectFactory";
inline constexpr const char kCanUnloadModuleSymbol[] = "oruCanUnloadModule";

}  // namespace oru
