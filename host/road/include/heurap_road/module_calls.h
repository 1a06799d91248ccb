// How many calls into the module have returned in this process, on every
// thread: the road's progress as a watcher outside the road sees it (the
// command-line host tells a long run of quick calls from one call that does
// not return by it). Counted by every road's RoadState::Enter.
#pragma once

#include <cstdint>

namespace heurap {
namespace host {

// The calls returned so far.
std::uint64_t ModuleCallsReturned() noexcept;

// Counts one returned call.
void CountModuleCallReturned() noexcept;

}  // namespace host
}  // namespace heurap
