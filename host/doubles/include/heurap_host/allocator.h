// The host allocator (oru::IAllocator) handed to a module through the service
// locator: it counts live blocks and bytes, fails allocations on demand, and
// stops the process at a Free of a block it did not hand out.
//
//   heurap::host::Allocator allocator;
//   allocator.FailFrom(3);          // the 3rd Allocate from now, and every later one, fails
//   ... run the module ...
//   EXPECT_EQ(allocator.LiveBlocks(), 0u);
//
// Thread-safe. Blocks come from the host heap (host_heap.h), not from malloc.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "heurap_host/host_object.h"
#include "oru/interfaces/iallocator.h"

namespace heurap {
namespace host {

class Allocator final : public HostObject<oru::IAllocator> {
public:
    Allocator();
    // Frees the blocks still live (their number stays visible until then).
    ~Allocator();

    // oru::IObject: HostObject's (answers 0 and oru::IAllocator::IID).

    // Returns a new block of `size` bytes, or null when the current failure
    // setting says this call fails (the call is counted either way).
    void* Allocate(std::size_t size) override;
    // Moves a block of this allocator to a new one of `size` bytes (content
    // kept up to the smaller size); a null block acts as Allocate. Counts as
    // one Allocate for the failure setting; on failure the old block stays.
    void* Reallocate(void* block, std::size_t size) override;
    // Returns a block of this allocator; null is ignored. A block this
    // allocator did not hand out (or already took back) aborts the process
    // with a one-line message on standard error.
    void Free(void* block) override;

    // Makes the `nth` Allocate counted from this call (1 = the next one) fail,
    // and every later one. 0 stops failing.
    void FailFrom(std::size_t nth);

    // Live blocks and their bytes.
    std::size_t LiveBlocks() const;
    std::size_t LiveBytes() const;
    // Allocate and Reallocate calls since construction, failed ones included.
    std::size_t AllocateCalls() const;
    // Calls that returned null because of the failure setting.
    std::size_t FailedAllocations() const;
    // Free calls with a non-null block since construction.
    std::size_t FreeCalls() const;
    // The sizes of the Allocate calls that returned a block, in order
    // (Reallocate is not among them).
    std::vector<std::size_t> AllocationSizes() const;
    // References(), and SetReferenceObserver, whose observer is also told
    // of each Free of a block it handed out (it must not call the allocator):
    // HostObject's.

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace host
}  // namespace heurap
