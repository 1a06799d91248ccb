// The ids --inspect probes and the names it gives them.
#include "tools/cli/inspect/probed_interfaces.h"

#include <algorithm>

#include "heurap_host/known_interfaces.h"

namespace heurap {
namespace tool {
namespace inspect {

std::string InterfaceName(unsigned id) {
    const host::KnownInterface* known = host::FindKnownInterface(id);
    return known == nullptr ? std::string() : host::QualifiedName(*known);
}

std::vector<unsigned> ProbedInterfaces(const std::vector<unsigned>& extra) {
    std::vector<unsigned> ids;
    for (const host::KnownInterface& known : host::KnownInterfaces()) ids.push_back(known.iid);
    for (const unsigned id : extra) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
