// A whole host for one module, and the snapshot of what a module leaves on it.
#include "heurap_host/host.h"

namespace heurap {
namespace host {

bool HostCounts::operator==(const HostCounts& other) const {
    return allocator_references == other.allocator_references &&
           tracer_references == other.tracer_references &&
           locator_references == other.locator_references && io_references == other.io_references &&
           live_blocks == other.live_blocks && live_bytes == other.live_bytes;
}

std::string Describe(const HostCounts& counts) {
    return "allocator refs " + std::to_string(counts.allocator_references) + ", tracer refs " +
           std::to_string(counts.tracer_references) + ", locator refs " +
           std::to_string(counts.locator_references) + ", io refs " + std::to_string(counts.io_references) +
           ", blocks " + std::to_string(counts.live_blocks) + " (" + std::to_string(counts.live_bytes) +
           " bytes)";
}

Host::Host(unsigned max_level) : tracer(max_level), locator(&allocator, &tracer) {}

HostCounts Host::Counts() const {
    HostCounts counts;
    counts.allocator_references = allocator.References();
    counts.tracer_references = tracer.References();
    counts.locator_references = locator.References();
    counts.io_references = io.References();
    counts.live_blocks = allocator.LiveBlocks();
    counts.live_bytes = allocator.LiveBytes();
    return counts;
}

}  // namespace host
}  // namespace heurap
