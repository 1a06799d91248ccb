// The reference count of a host object and its observer.
#include "heurap_host/ref_count.h"

#include <cstdio>
#include <cstdlib>

namespace heurap {
namespace host {

// Relaxed is enough for the increment: it publishes nothing. The decrement is
// acq_rel so that a count read after the last release sees everything done
// before it (tests read the count from another thread at the end).
int RefCount::Add() noexcept {
    const int now = m_count.fetch_add(1, std::memory_order_relaxed) + 1;
    Notify(ObjectEvent::AddRef, now);
    return now;
}

int RefCount::Drop() noexcept {
    const int now = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now < 0) {
        std::fprintf(stderr, "%s: Release without a matching reference (count %d)\n", m_owner, now);
        std::abort();
    }
    Notify(ObjectEvent::Release, now);
    return now;
}

}  // namespace host
}  // namespace heurap
