// The reference count inside every object of the object model.
#pragma once

#include <atomic>

namespace oru::detail {

class RefCount {
public:
    explicit RefCount(int initial) noexcept : m_count(initial) {}
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;

    // Adds a reference; returns the new count.
    int Increment() noexcept {
        // Relaxed: a new reference is only ever made from one already held,
        // so the object cannot be destroyed meanwhile, and no data is passed.
        return m_count.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    // Drops a reference; returns the new count. At 0 the caller destroys the
    // object.
    int Decrement() noexcept {
        // Release: this thread's use of the object happens before the
        // destruction; acquire: the thread that reaches 0 sees every other
        // thread's use as done before it destroys the object.
        return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    // The count now (for tests and diagnostics only: it may change at once).
    int Get() const noexcept { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_count;
};

}  // namespace oru::detail
