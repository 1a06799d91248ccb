// The host allocator: counted blocks, failures on demand, and their records.
#include "heurap_host/allocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "heurap_host/host_heap.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {

// Hands out host heap blocks and keeps a book of each one still live, so that leaks, foreign
// pointers and failures on demand can be observed. Allocate and Reallocate count the call first,
// then take a block and enter it through Track; Free and Reallocate look a block up in the same
// book before releasing it. One mutex guards all of this state, and CountCall and Track expect the
// caller to hold it already.
struct Allocator::State {
    using Blocks = std::unordered_map<void*, std::size_t, std::hash<void*>, std::equal_to<void*>,
                                      HostHeapAllocator<std::pair<void* const, std::size_t>>>;
    mutable std::mutex mutex;
    Blocks blocks;
    std::vector<std::size_t, HostHeapAllocator<std::size_t>> sizes;  // of each Allocate that returned a block
    std::size_t live_bytes = 0;
    std::size_t calls = 0;
    // Counts only the calls refused by the failure setting; a block the host heap cannot give
    // leaves it unchanged.
    std::size_t failed = 0;
    std::size_t frees = 0;
    std::size_t fail_from_call = 0;  // absolute call number from which calls fail; 0: never

    // Counts a call; true when the failure setting says it fails.
    bool CountCall() {
        ++calls;
        if (fail_from_call != 0 && calls >= fail_from_call) {
            ++failed;
            return true;
        }
        return false;
    }

    // Takes a new block into the books; frees it and returns null when the
    // books cannot grow (the host's own heap is exhausted).
    void* Track(void* block, std::size_t size) {
        if (block == nullptr) return nullptr;
        try {
            blocks.emplace(block, size);
        } catch (...) {
            HostHeapFree(block);
            return nullptr;
        }
        // Added only once the entry exists, so a failed insertion leaves the total untouched.
        live_bytes += size;
        return block;
    }
};

Allocator::Allocator() : HostObject("heurap::host::Allocator"), m_state(new State) {}

Allocator::~Allocator() {
    // Releases what was never given back; the entries themselves go with m_state.
    for (auto& entry : m_state->blocks) HostHeapFree(entry.first);
}

void* Allocator::Allocate(std::size_t size) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->CountCall()) return nullptr;
    void* block = m_state->Track(HostHeapAllocate(size), size);
    if (block != nullptr) {
        try {
            m_state->sizes.push_back(size);
        } catch (...) {  // the record is lost, never the module's block
        }
    }
    return block;
}

// Always moves to a new block, even when shrinking. On failure the old block stays valid and
// booked. A success adds nothing to the recorded sizes or the free count.
void* Allocator::Reallocate(void* block, std::size_t size) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::size_t old_size = 0;
    if (block != nullptr) {
        auto found = m_state->blocks.find(block);
        if (found == m_state->blocks.end()) {
            std::fprintf(stderr, "heurap::host::Allocator: Reallocate of a block it did not hand out (%p)\n", block);
            std::abort();
        }
        old_size = found->second;
    }
    if (m_state->CountCall()) return nullptr;
    void* moved = m_state->Track(HostHeapAllocate(size), size);
    if (moved == nullptr) return nullptr;
    if (block != nullptr) {
        // Copies the smaller of the two sizes: from 100 bytes to 40 it copies 40, from 40 to 100
        // it copies 40 and leaves the rest unset.
        std::memcpy(moved, block, old_size < size ? old_size : size);
        // Erases by key because the insertion in Track may have rehashed the map, which
        // invalidates the iterator found earlier.
        m_state->blocks.erase(block);
        m_state->live_bytes -= old_size;
        HostHeapFree(block);
    }
    return moved;
}

void Allocator::Free(void* block) {
    if (block == nullptr) return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    auto found = m_state->blocks.find(block);
    if (found == m_state->blocks.end()) {
        std::fprintf(stderr, "heurap::host::Allocator: Free of a block it did not hand out (%p)\n", block);
        std::abort();
    }
    ++m_state->frees;
    m_state->live_bytes -= found->second;
    m_state->blocks.erase(found);
    HostHeapFree(block);
    // The observer runs with the mutex held, so it must not call back into this allocator.
    m_references.Tell(ObjectEvent::Free);
}

void Allocator::FailFrom(std::size_t nth) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Turns the relative number into an absolute one: after 5 calls, an nth of 2 stores 7, so call
    // 6 is served and call 7 and later ones fail.
    m_state->fail_from_call = nth == 0 ? 0 : m_state->calls + nth;
}

std::size_t Allocator::LiveBlocks() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->blocks.size();
}

std::size_t Allocator::LiveBytes() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->live_bytes;
}

std::size_t Allocator::AllocateCalls() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->calls;
}

std::size_t Allocator::FailedAllocations() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->failed;
}

std::size_t Allocator::FreeCalls() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->frees;
}

std::vector<std::size_t> Allocator::AllocationSizes() const {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Copies into a vector with the standard allocator, so the caller's result is independent of
    // later calls.
    return std::vector<std::size_t>(m_state->sizes.begin(), m_state->sizes.end());
}

}  // namespace host
}  // namespace heurap
