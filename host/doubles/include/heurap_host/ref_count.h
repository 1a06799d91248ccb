// The reference count every host object keeps of itself.
//
// Host objects are owned by the host (a test, a benchmark, the command-line
// host) as ordinary C++ objects; the count does not decide their lifetime. It
// tells how many references the module holds on the object, so a test can prove
// that a module holds none once everything is released. The count starts at 0.
//
// The count also carries its object's observer, so that every host object
// reports its reference changes the same way.
#pragma once

#include <atomic>
#include <functional>
#include <utility>

namespace heurap {
namespace host {

// What an object's observer is told, as it happens. Free is the allocator's
// own event (a block it handed out came back).
enum class ObjectEvent { AddRef, Release, Free };
// Called with the event and the references held after it.
using ObjectObserver = std::function<void(ObjectEvent event, int references)>;

class RefCount {
public:
    // `owner` names the object in the message written when the count would go
    // below zero (a module releasing more than it obtained); the process is
    // then aborted, since every later count would be meaningless.
    explicit RefCount(const char* owner) noexcept : m_owner(owner) {}
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;

    // Adds a reference and tells the observer; returns the new count.
    int Add() noexcept;
    // Drops a reference and tells the observer; returns the new count. Aborts
    // below zero.
    int Drop() noexcept;
    // The current count.
    int Get() const noexcept { return m_count.load(std::memory_order_acquire); }

    // The observer told of each Add, Drop and Tell; an empty function removes
    // it. It is read without a lock (the count stays lock-free): set it while
    // no module call is running. It must not throw.
    void SetObserver(ObjectObserver observer) { m_observer = std::move(observer); }
    // Tells the observer of `event` with the current count.
    void Tell(ObjectEvent event) const { Notify(event, Get()); }

private:
    void Notify(ObjectEvent event, int references) const {
        if (m_observer) m_observer(event, references);
    }

    std::atomic<int> m_count{0};
    const char* m_owner;
    ObjectObserver m_observer;
};

}  // namespace host
}  // namespace heurap
