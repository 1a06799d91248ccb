// The inspection as one JSON document; its shape is documented in the
// integrator's guide (docs/integrators_guide.md, "The JSON document").
#pragma once

#include <nlohmann/json.hpp>

#include "tools/cli/inspect/inspection.h"

namespace heurap {
namespace tool {
namespace inspect {

nlohmann::json InspectionJson(const Inspection& inspection);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
