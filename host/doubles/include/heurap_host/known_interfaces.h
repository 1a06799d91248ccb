// The interfaces a host knows by name: the framework's and the anti-phishing
// service's, each with its id, its namespace and its name, so that every
// report names an id the same way.
#pragma once

#include <cstddef>
#include <string>

namespace heurap {
namespace host {

struct KnownInterface {
    unsigned iid;
    const char* name_space;  // "oru", or "" for an interface outside any namespace
    const char* name;        // "IObject"
};

// The table as a range over a static array: nothing is allocated to read it.
struct KnownInterfaceList {
    const KnownInterface* first;
    std::size_t count;
    const KnownInterface* begin() const { return first; }
    const KnownInterface* end() const { return first + count; }
};

// Every known interface once, oru::IObject (0) first.
KnownInterfaceList KnownInterfaces();

// The entry of `iid`, or null for an id the table does not hold.
const KnownInterface* FindKnownInterface(unsigned iid);

// "oru::IObject", or the bare name of an interface outside any namespace
// ("ITraceLevelQuery"). Throws std::bad_alloc.
std::string QualifiedName(const KnownInterface& known);

}  // namespace host
}  // namespace heurap
