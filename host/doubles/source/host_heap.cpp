// The host heap: the host doubles' own blocks, apart from the process heap a test fails.
#include "heurap_host/host_heap.h"

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define HEURAP_HOST_HEAP_IS_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define HEURAP_HOST_HEAP_IS_MALLOC 1
#endif
#endif

#if !defined(HEURAP_HOST_HEAP_IS_MALLOC) && defined(__GLIBC__)
// glibc's own allocator entry points: a program that replaces malloc still
// reaches the C library's heap through them.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void __libc_free(void* block);
#define HEURAP_HOST_HEAP_RAW_MALLOC __libc_malloc
#define HEURAP_HOST_HEAP_RAW_FREE __libc_free
#else
#define HEURAP_HOST_HEAP_RAW_MALLOC std::malloc
#define HEURAP_HOST_HEAP_RAW_FREE std::free
#endif

namespace heurap {
namespace host {

void* HostHeapAllocate(std::size_t size) noexcept { return HEURAP_HOST_HEAP_RAW_MALLOC(size == 0 ? 1 : size); }

void HostHeapFree(void* block) noexcept {
    if (block != nullptr) HEURAP_HOST_HEAP_RAW_FREE(block);
}

}  // namespace host
}  // namespace heurap
