// The reference count every host object keeps of itself.
//
// Host objects are owned by the host (a test, a benchmark, the command-line
// host) as ordinary C++ objects; the count does not decide their lifetime. It
// tells how many references the module holds on the object, so a test can prove
// that a module holds none once everything is released. The count starts at 0.
#pragma once

#include <atomic>

namespace heurap {
namespace host {

class RefCount {
public:
    // `owner` names the object in the message written when the count would go
    // below zero (a module releasing more than it obtained); the process is
    // then aborted, since every later count would be meaningless.
    explicit RefCount(const char* owner) noexcept : m_owner(owner) {}
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;

    // Adds a reference; returns the new count.
    int Add() noexcept;
    // Drops a reference; returns the new count. Aborts below zero.
    int Drop() noexcept;
    // The current count.
    int Get() const noexcept { return m_count.load(std::memory_order_acquire); }

private:
    std::atomic<int> m_count{0};
    const char* m_owner;
};

}  // namespace host
}  // namespace heurap
