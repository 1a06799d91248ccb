// oru::CriticalSection: the object model's lock, a recursive mutex (a thread
// may lock it again while it holds it; it must unlock as often). Usable with
// std::lock_guard and std::unique_lock.
#pragma once

#include <pthread.h>

namespace oru {

class CriticalSection {
public:
    CriticalSection() noexcept {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    // Must not be locked by any thread.
    ~CriticalSection() { pthread_mutex_destroy(&m_mutex); }

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    // Waits until the calling thread holds the lock.
    void lock() noexcept { pthread_mutex_lock(&m_mutex); }
    // Takes the lock if no other thread holds it; returns whether it did.
    bool try_lock() noexcept { return pthread_mutex_trylock(&m_mutex) == 0; }
    // Gives back one lock of the calling thread, which must hold it.
    void unlock() noexcept { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};

}  // namespace oru
