// The inspection for a person: the file, what the class serves, one line per
// finding (PASS, WARN, FAIL, INFO) with its reason and contract, and a count.
#pragma once

#include <cstdio>

#include "tools/cli/inspect/inspection.h"

namespace heurap {
namespace tool {
namespace inspect {

// `verbose` also names every undefined symbol under its library; `quiet`
// writes only the warnings, the failures and the count.
void WriteInspectionText(const Inspection& inspection, bool verbose, bool quiet, std::FILE* out);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
