// The replacement of the C allocation functions described in
// failing_malloc.h. Everything here must itself stay clear of the heap: the
// window state is plain thread-local data (static TLS of the executable, set
// up before any allocation), and the real work is done by glibc's exported
// __libc_* entry points.
#include "failing_malloc.h"
#include "fault_window.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>

extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void __libc_free(void* block) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
}

namespace {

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

}  // namespace heapfail

extern "C" {

void* malloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return Allocated(__libc_malloc(size));
}

void free(void* block) noexcept {
    Forget(block);
    __libc_free(block);
}

void* calloc(std::size_t count, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return Allocated(__libc_calloc(count, size));
}

void* realloc(void* block, std::size_t size) noexcept {
    // Shrinking a live block to nothing frees it: not an allocation.
    if (!(block && size == 0) && ShouldFail()) return Refuse();
    // A remembered block stays remembered when it moves.
    const bool remembered = Forget(block);
    void* moved = __libc_realloc(block, size);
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
    if (ShouldFail()) return ENOMEM;
    void* block = Allocated(__libc_memalign(alignment, size));
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return Allocated(__libc_memalign(alignment, size));
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return Allocated(__libc_memalign(alignment, size));
}

void* valloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return Allocated(__libc_valloc(size));
}

void* pvalloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return Allocated(__libc_pvalloc(size));
}

}  // extern "C"
