// The replacement of the C allocation functions described in
// failing_malloc.h. Everything here must itself stay clear of the heap: the
// window state is plain thread-local data (static TLS of the executable, set
// up before any allocation), and the real work is done by glibc's exported
// __libc_* entry points.
#include "tests/support/heapfail/failing_malloc.h"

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

struct WindowState {
    bool armed;
    bool fail_later;
    std::size_t fail_at;  // 0: count only
    std::size_t count;
    std::size_t failures;
};

thread_local WindowState t_window = {false, false, 0, 0, 0};

// Numbers one allocation call of the calling thread; true when it must fail.
bool ShouldFail() noexcept {
    WindowState& window = t_window;
    if (!window.armed) return false;
    const std::size_t number = ++window.count;
    const bool fail = window.fail_at != 0 &&
                      (number == window.fail_at || (window.fail_later && number > window.fail_at));
    if (fail) ++window.failures;
    return fail;
}

void* Refuse() noexcept {
    errno = ENOMEM;
    return nullptr;
}

bool IsPowerOfTwo(std::size_t value) { return value != 0 && (value & (value - 1)) == 0; }

}  // namespace

namespace heapfail {

void Arm(std::size_t n, bool fail_later) noexcept { t_window = {true, fail_later, n, 0, 0}; }

void Disarm() noexcept { t_window.armed = false; }

std::size_t Count() noexcept { return t_window.count; }

std::size_t Failures() noexcept { return t_window.failures; }

}  // namespace heapfail

extern "C" {

void* malloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return __libc_malloc(size);
}

void free(void* block) noexcept { __libc_free(block); }

void* calloc(std::size_t count, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) noexcept {
    // Shrinking a live block to nothing frees it: not an allocation.
    if (!(block && size == 0) && ShouldFail()) return Refuse();
    return __libc_realloc(block, size);
}

void* reallocarray(void* block, std::size_t count, std::size_t size) noexcept {
    if (size != 0 && count > SIZE_MAX / size) return Refuse();
    return realloc(block, count * size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || !IsPowerOfTwo(alignment)) return EINVAL;
    if (ShouldFail()) return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (!block) return ENOMEM;
    *result = block;
    return 0;
}

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return __libc_memalign(alignment, size);
}

void* valloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return __libc_valloc(size);
}

void* pvalloc(std::size_t size) noexcept {
    if (ShouldFail()) return Refuse();
    return __libc_pvalloc(size);
}

}  // extern "C"
