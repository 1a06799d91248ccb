// The module's live-object count: every object of the object model counts
// once while it exists, so the host may unload the module when it is 0.
#pragma once

#include <atomic>

namespace oru {
namespace detail {

template <class CountT>
struct ObjectModuleBase {
    // Objects of this module alive now; zero at load. Changed only by the
    // atomic increments and decrements of ObjectModuleAutoLockTyped.
    static std::atomic<CountT> m_ref;
};

template <class CountT>
std::atomic<CountT> ObjectModuleBase<CountT>::m_ref{0};

}  // namespace detail

// A data-less base whose construction raises the live-object count by one and
// whose destruction lowers it. `X` only gives each object family its own base
// type, so that it can appear once in every class.
template <class X>
class ObjectModuleAutoLockTyped {
protected:
    ObjectModuleAutoLockTyped() noexcept {
        // Relaxed: the count guards no data of the object; a reader wants
        // only to know whether objects exist.
        detail::ObjectModuleBase<int>::m_ref.fetch_add(1, std::memory_order_relaxed);
    }
    ~ObjectModuleAutoLockTyped() {
        // Release: pairs with the acquire load of oruCanUnloadModule, so that
        // a host that reads 0 sees every destruction before it as complete.
        detail::ObjectModuleBase<int>::m_ref.fetch_sub(1, std::memory_order_release);
    }

public:
    ObjectModuleAutoLockTyped(const ObjectModuleAutoLockTyped&) = delete;
    ObjectModuleAutoLockTyped& operator=(const ObjectModuleAutoLockTyped&) = delete;
};

}  // namespace oru
