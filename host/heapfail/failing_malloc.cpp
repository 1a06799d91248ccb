// The replacement of the C allocation functions described in
// failing_malloc.h. Everything here must itself stay clear of the heap: the
// window state is plain thread-local data (static TLS of the executable, set
// up before any allocation), and the real work is done by the next allocator
// in the lookup order (dlsym(RTLD_NEXT, ...)): the C library's, or a
// sanitizer runtime's when one is preloaded, so that it sees every block.
#include "failing_malloc.h"
#include "fault_window.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// ---- The next allocator, found on the first call.

using MallocFn = void* (*)(std::size_t);
using FreeFn = void (*)(void*);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t);

struct NextAllocator {
    MallocFn malloc;
    FreeFn free;
    CallocFn calloc;
    ReallocFn realloc;
    PosixMemalignFn posix_memalign;
};

NextAllocator g_next = {nullptr, nullptr, nullptr, nullptr, nullptr};
// 0: not looked up, 1: being looked up, 2: found.
std::atomic<int> g_next_state{0};

// Served while the next allocator is looked up (dlsym may allocate on its
// first call): a static arena, never freed, a few KiB in practice.
constexpr std::size_t kArenaSize = 64 * 1024;
constexpr std::size_t kArenaAlignment = 64;
alignas(kArenaAlignment) unsigned char g_arena[kArenaSize];
std::atomic<std::size_t> g_arena_used{0};

bool InArena(const void* block) {
    const unsigned char* byte = static_cast<const unsigned char*>(block);
    return byte >= g_arena && byte < g_arena + kArenaSize;
}

// A block of the arena; its size is kept in the 16 bytes before it.
void* ArenaAllocate(std::size_t size, std::size_t alignment) {
    if (alignment < 16) alignment = 16;
    if (alignment > kArenaAlignment || size > kArenaSize) return nullptr;
    const std::size_t total = (size + 16 + alignment - 1) / alignment * alignment + alignment;
    const std::size_t start = g_arena_used.fetch_add(total);
    if (start + total > kArenaSize) return nullptr;
    unsigned char* block = g_arena + start + alignment;
    std::memcpy(block - 16, &size, sizeof size);
    return block;
}

std::size_t ArenaSize(const void* block) {
    std::size_t size = 0;
    std::memcpy(&size, static_cast<const unsigned char*>(block) - 16, sizeof size);
    return size;
}

template <class Fn>
Fn NextSymbol(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The next allocator, or null while it is being looked up (the caller then
// serves the call from the arena).
const NextAllocator* Next() noexcept {
    if (g_next_state.load(std::memory_order_acquire) == 2) return &g_next;
    int expected = 0;
    if (!g_next_state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
        // Another call (this thread's dlsym, or another thread) is looking it up.
        return g_next_state.load(std::memory_order_acquire) == 2 ? &g_next : nullptr;
    }
    NextAllocator next;
    next.malloc = NextSymbol<MallocFn>("malloc");
    next.free = NextSymbol<FreeFn>("free");
    next.calloc = NextSymbol<CallocFn>("calloc");
    next.realloc = NextSymbol<ReallocFn>("realloc");
    next.posix_memalign = NextSymbol<PosixMemalignFn>("posix_memalign");
    if (next.malloc == nullptr || next.free == nullptr || next.calloc == nullptr || next.realloc == nullptr ||
        next.posix_memalign == nullptr) {
        static const char kNone[] = "heapfail: no next allocator to forward to\n";
        if (write(STDERR_FILENO, kNone, sizeof kNone - 1) < 0) {
        }
        std::abort();
    }
    g_next = next;
    g_next_state.store(2, std::memory_order_release);
    return &g_next;
}

// ---- The window and the blocks it saw.

thread_local heapfail::FaultWindow t_window = {false, false, 0, 0, 0};

// Numbers one allocation call of the calling thread; true when it must fail.
bool ShouldFail() noexcept { return t_window.NextCallFails(); }

void* Refuse() noexcept {
    errno = ENOMEM;
    return nullptr;
}

// The blocks allocated inside a window: an open-addressing table of static
// storage (the heap cannot be used here), safe for several threads.
constexpr std::size_t kTrackedBlocks = std::size_t(1) << 16;
void* const kErased = reinterpret_cast<void*>(std::uintptr_t(1));
std::atomic<void*> g_blocks[kTrackedBlocks];
std::atomic<std::size_t> g_live_blocks{0};

std::size_t SlotOf(const void* block) {
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(block);
    return static_cast<std::size_t>((bits >> 4) * 2654435761u) & (kTrackedBlocks - 1);
}

void Remember(void* block) noexcept {
    if (block == nullptr) return;
    const std::size_t first = SlotOf(block);
    for (std::size_t i = 0; i < kTrackedBlocks; ++i) {
        std::atomic<void*>& slot = g_blocks[(first + i) & (kTrackedBlocks - 1)];
        void* seen = slot.load(std::memory_order_relaxed);
        if ((seen == nullptr || seen == kErased) && slot.compare_exchange_strong(seen, block)) {
            g_live_blocks.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
}

// Forgets `block` if it is remembered; true when it was.
bool Forget(void* block) noexcept {
    if (block == nullptr || g_live_blocks.load(std::memory_order_relaxed) == 0) return false;
    const std::size_t first = SlotOf(block);
    for (std::size_t i = 0; i < kTrackedBlocks; ++i) {
        std::atomic<void*>& slot = g_blocks[(first + i) & (kTrackedBlocks - 1)];
        void* seen = slot.load(std::memory_order_relaxed);
        if (seen == nullptr) return false;
        if (seen == block && slot.compare_exchange_strong(seen, kErased)) {
            g_live_blocks.fetch_sub(1, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// Remembers a block just allocated when the calling thread's window is open.
void* Allocated(void* block) noexcept {
    if (t_window.armed) Remember(block);
    return block;
}

bool IsPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

std::size_t PageSize() noexcept {
    static const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

// An aligned block from the next allocator, counted like any other.
void* AlignedBlock(std::size_t alignment, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    const NextAllocator* next = Next();
    if (next == nullptr) return ArenaAllocate(size, alignment);
    void* block = nullptr;
    if (next->posix_memalign(&block, alignment, size) != 0) return Refuse();
    return Allocated(block);
}

}  // namespace

namespace heapfail {

void Arm(std::size_t n, bool fail_later) noexcept { t_window.Arm(n, fail_later); }

void Disarm() noexcept { t_window.armed = false; }

void Resume() noexcept { t_window.armed = true; }

std::size_t LiveBlocks() noexcept { return g_live_blocks.load(std::memory_order_relaxed); }

void ForgetBlocks() noexcept {
    for (std::atomic<void*>& slot : g_blocks) slot.store(nullptr, std::memory_order_relaxed);
    g_live_blocks.store(0, std::memory_order_relaxed);
}

std::size_t Count() noexcept { return t_window.count; }

std::size_t Failures() noexcept { return t_window.failures; }

bool WatchesThisProcess() noexcept {
    // The calls of a replaced malloc (valgrind's, say) never come here.
    const FaultWindow saved = t_window;
    t_window.Arm(0, false);
    void* (*volatile allocate)(std::size_t) = &std::malloc;
    void* block = allocate(1);
    const bool counted = t_window.count == 1;
    t_window = saved;
    std::free(block);
    return counted;
}

}  // namespace heapfail

extern "C" {

void* malloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    const NextAllocator* next = Next();
    if (next == nullptr) return ArenaAllocate(size, 16);
    return Allocated(next->malloc(size));
}

void free(void* block) noexcept {
    if (block == nullptr || InArena(block)) return;
    Forget(block);
    Next()->free(block);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    const NextAllocator* next = Next();
    if (next == nullptr) {
        if (size != 0 && count > SIZE_MAX / size) return Refuse();
        return ArenaAllocate(count * size, 16);  // the arena is zero and never reused
    }
    return Allocated(next->calloc(count, size));
}

void* realloc(void* block, std::size_t size) noexcept {
    // Shrinking a live block to nothing frees it: not an allocation.
    if (!(block && size == 0) && ShouldFail()) return Refuse();
    const NextAllocator* next = Next();
    if (block != nullptr && InArena(block)) {
        // A block from the arena moves to the next allocator (or stays in the arena).
        void* moved = next != nullptr ? next->malloc(size) : ArenaAllocate(size, 16);
        if (moved == nullptr) return nullptr;
        const std::size_t kept = ArenaSize(block);
        std::memcpy(moved, block, kept < size ? kept : size);
        return next != nullptr ? Allocated(moved) : moved;
    }
    if (next == nullptr) return ArenaAllocate(size, 16);  // only for a null block while looking up
    // A remembered block stays remembered when it moves.
    const bool remembered = Forget(block);
    void* moved = next->realloc(block, size);
    if (moved == nullptr && size != 0) {
        if (remembered) Remember(block);
        return nullptr;
    }
    if (remembered || t_window.armed) Remember(moved);
    return moved;
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return Refuse();
    return realloc(block, count * size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || !IsPowerOfTwo(alignment)) return EINVAL;
    void* block = AlignedBlock(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    if (!IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return AlignedBlock(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    if (!IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return AlignedBlock(alignment, size);
}

void* valloc(std::size_t size) noexcept { return AlignedBlock(PageSize(), size); }

void* pvalloc(std::size_t size) noexcept {
    const std::size_t page = PageSize();
    if (size > SIZE_MAX - page) return Refuse();
    return AlignedBlock(page, (size + page - 1) / page * page);
}

}  // extern "C"
