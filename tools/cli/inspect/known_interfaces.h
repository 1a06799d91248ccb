// The interface ids --inspect asks every object about: the framework's and
// the anti-phishing service's, each with its name, plus those of --interface.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace tool {
namespace inspect {

struct KnownInterface {
    unsigned id;
    const char* name;
};

// The framework's and the service's interfaces, IObject (0) first.
const std::vector<KnownInterface>& KnownInterfaces();

// The table's name of `id`, or "" for an id it does not hold.
std::string InterfaceName(unsigned id);

// The ids to probe: the table's, then each of `extra` the table lacks, in
// the order given and without repeats.
std::vector<unsigned> ProbedInterfaces(const std::vector<unsigned>& extra);

// "0x0000002a": ids and class ids are written with eight hex digits.
std::string HexId(unsigned id);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
