// The interface ids --inspect asks every object about: the known interfaces
// of the host library (heurap_host/known_interfaces.h), each named, plus
// those of --interface.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace tool {
namespace inspect {

// The qualified name of `id` ("oru::IObject", "IAntiPhishingService"), or ""
// for an id the host library does not know.
std::string InterfaceName(unsigned id);

// The ids to probe: the known interfaces, oru::IObject (0) first, then each
// of `extra` they lack, in the order given and without repeats.
std::vector<unsigned> ProbedInterfaces(const std::vector<unsigned>& extra);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
