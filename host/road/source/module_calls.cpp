// The process's count of returned module calls.
#include "heurap_road/module_calls.h"

#include <atomic>

namespace heurap {
namespace host {
namespace {

// Relaxed: a watcher only asks whether the count moved, never what it guards.
std::atomic<std::uint64_t> g_returned{0};

}  // namespace

std::uint64_t ModuleCallsReturned() noexcept { return g_returned.load(std::memory_order_relaxed); }

void CountModuleCallReturned() noexcept { g_returned.fetch_add(1, std::memory_order_relaxed); }

}  // namespace host
}  // namespace heurap
