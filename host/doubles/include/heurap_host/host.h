// A complete host for one module: allocator, tracer, the service locator that
// serves both, and an IIO stand-in, with one snapshot of everything a module
// can leave behind. Tests, benchmarks and the command-line host record a
// module's effect the same way: take Counts() before, run, compare after.
//
//   heurap::host::Host host;
//   const heurap::host::HostCounts before = host.Counts();
//   ... oruGetObjectFactory(&host.locator, ...) ...
//   EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());
#pragma once

#include <cstddef>
#include <string>

#include "heurap_host/allocator.h"
#include "heurap_host/io_stub.h"
#include "heurap_host/service_locator.h"
#include "heurap_host/tracer.h"

namespace heurap {
namespace host {

// References held on each host object, and the allocator's live blocks.
struct HostCounts {
    int allocator_references = 0;
    int tracer_references = 0;
    int locator_references = 0;
    int io_references = 0;
    std::size_t live_blocks = 0;
    std::size_t live_bytes = 0;

    bool operator==(const HostCounts& other) const;
    bool operator!=(const HostCounts& other) const { return !(*this == other); }
};

// "allocator refs 3, tracer refs 3, locator refs 2, io refs 0, blocks 1 (48 bytes)".
std::string Describe(const HostCounts& counts);

// "tracer refs 1 instead of 0, blocks 2 instead of 1": the counts of `got`
// that differ from `expected` (the bytes, which follow the blocks, left out);
// empty when none does.
std::string DescribeDifference(const HostCounts& got, const HostCounts& expected);

struct Host {
    // The tracer starts with `max_level` as its highest level.
    explicit Host(unsigned max_level = oru::ITracer::Debug);
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HostCounts Counts() const;

    Allocator allocator;
    Tracer tracer;
    ServiceLocator locator;  // serves `allocator` and `tracer`
    IoStub io;
};

}  // namespace host
}  // namespace heurap
