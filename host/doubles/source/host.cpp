// A whole host for one module, and the snapshot of what a module leaves on it.
#include "heurap_host/host.h"

namespace heurap {
namespace host {

// Compares the six counts that Host::Counts fills. Equal block counts with different byte totals
// still make two snapshots unequal.
bool HostCounts::operator==(const HostCounts& other) const {
    return allocator_references == other.allocator_references && tracer_references == other.tracer_references &&
           locator_references == other.locator_references && io_references == other.io_references &&
           live_blocks == other.live_blocks && live_bytes == other.live_bytes;
}

// Gives one line of the form "allocator refs 1, tracer refs 1, locator refs 1, io refs 1, blocks 0
// (0 bytes)".
std::string Describe(const HostCounts& counts) {
    return "allocator refs " + std::to_string(counts.allocator_references) + ", tracer refs " +
           std::to_string(counts.tracer_references) + ", locator refs " + std::to_string(counts.locator_references) +
           ", io refs " + std::to_string(counts.io_references) + ", blocks " + std::to_string(counts.live_blocks) +
           " (" + std::to_string(counts.live_bytes) + " bytes)";
}

std::string DescribeDifference(const HostCounts& got, const HostCounts& expected) {
    std::string text;
    // Appends to the shared text only when the counts differ. Tracer refs 3 against 1 and blocks 2
    // against 0 give "tracer refs 3 instead of 1, blocks 2 instead of 0".
    const auto differs = [&text](const char* name, long long got_count, long long expected_count) {
        if (got_count == expected_count) return;
        // The separator goes in front of every entry but the first, so the text never starts or
        // ends with a comma.
        if (!text.empty()) text += ", ";
        text += std::string(name) + " " + std::to_string(got_count) + " instead of " + std::to_string(expected_count);
    };
    differs("allocator refs", got.allocator_references, expected.allocator_references);
    differs("tracer refs", got.tracer_references, expected.tracer_references);
    differs("locator refs", got.locator_references, expected.locator_references);
    differs("io refs", got.io_references, expected.io_references);
    differs("blocks", static_cast<long long>(got.live_blocks), static_cast<long long>(expected.live_blocks));
    return text;
}

// The locator's constructor stores the two addresses and calls neither object. Both must stay
// alive while lookups can still hand them out.
Host::Host(unsigned max_level) : tracer(max_level), locator(&allocator, &tracer) {}

// Each count is read by its own call, so the snapshot is consistent only while no other thread
// changes the host.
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
