// The inspection as one JSON document (its shape: docs/inspection_json.md).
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
