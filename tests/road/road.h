// The first steps of a host for the unit tests of the service and the tests
// that hold a factory of their own: the service factory through
// oruGetObjectFactory (linked from the core or found in the loaded shared
// library) and the factory object, the prefix the host sees and the golden
// road's lines behind it. Whole roads run on the host library's road driver
// (tests/road/sample_road.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_road/golden_lines.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/objptr.h"

namespace road {

// The prefix the host sees in front of every line of the module.
inline const std::string kPrefix = heurap::host::ModuleGoldenLines().prefix;

// A value different from every pointer the module hands out, for the
// "out-value untouched" checks.
template <class I>
I* Sentinel() {
    return reinterpret_cast<I*>(static_cast<std::uintptr_t>(0x5e5e5e50u));
}

// Creates the service factory with `locator` through `entry`. Returns the
// first failing result (the factory object's, then CreateInstance's) or 0,
// with the factory in `*factory` on success; `*factory` stays null on
// failure.
inline int CreateFactory(oru::GetObjectFactoryFn entry, oru::IServiceLocator* locator,
                         oru::objptr_t<IAntiPhishingServiceFactory>* factory) {
    oru::objptr_t<oru::IObjectFactory> object_factory;
    int code = entry(locator, AntiPhishingFactoryClassId, object_factory.put());
    if (code < 0) return code;
    return object_factory->CreateInstance(locator, IAntiPhishingServiceFactory::IID, factory->put_void());
}

// The lines a completed road writes after the prefix, in order: the host
// library's golden set.
inline std::vector<std::string> RoadLines() {
    const heurap::host::GoldenLines& golden = heurap::host::ModuleGoldenLines();
    std::vector<std::string> lines;
    for (const heurap::host::ExpectedLine& line : golden.RoadLines()) {
        lines.push_back(line.text.substr(golden.prefix.size()));
    }
    return lines;
}

}  // namespace road
