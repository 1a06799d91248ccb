// The ids --inspect probes and the names it gives them.
#include "tools/cli/inspect/probed_interfaces.h"

#include <algorithm>
#include <cstdio>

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

std::string HexId(unsigned id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", id);
    return text;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
