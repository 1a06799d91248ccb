// The calls the threads of a thread run are in, marked by each thread and
// read by a watcher on another.
#include "heurap_road/thread_calls.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace heurap {
namespace host {
namespace {

struct ThreadCall {
    std::atomic<const char*> object{nullptr};
    std::atomic<const char*> call{nullptr};  // null: not in a call
};

// Guards the places against a watcher's question while they are opened or
// closed; the threads mark theirs without it, since they run only while the
// places are open (started after the opening, joined before the closing).
std::mutex g_mutex;
std::unique_ptr<ThreadCall[]> g_calls;
unsigned g_threads = 0;

}  // namespace

void OpenThreadCalls(unsigned threads) {
    std::unique_ptr<ThreadCall[]> calls(new ThreadCall[threads]);
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_calls = std::move(calls);
    g_threads = threads;
}

void CloseThreadCalls() {
    std::unique_ptr<ThreadCall[]> calls;
    const std::lock_guard<std::mutex> lock(g_mutex);
    calls = std::move(g_calls);
    g_threads = 0;
}

void EnterThreadCall(unsigned thread, const char* object, const char* call) noexcept {
    if (thread == 0 || thread > g_threads) return;
    ThreadCall& place = g_calls[thread - 1];
    place.object.store(object, std::memory_order_relaxed);
    // Release: a watcher that sees the call sees its object.
    place.call.store(call, std::memory_order_release);
}

void LeaveThreadCall(unsigned thread) noexcept {
    if (thread == 0 || thread > g_threads) return;
    g_calls[thread - 1].call.store(nullptr, std::memory_order_relaxed);
}

std::string ThreadCallsInProgress() {
    std::string text;
    const std::lock_guard<std::mutex> lock(g_mutex);
    for (unsigned t = 0; t < g_threads; ++t) {
        const char* const call = g_calls[t].call.load(std::memory_order_acquire);
        if (call == nullptr) continue;
        if (!text.empty()) text += ", ";
        text +=
            "thread " + std::to_string(t + 1) + ": " + g_calls[t].object.load(std::memory_order_relaxed) + "." + call;
    }
    return text;
}

}  // namespace host
}  // namespace heurap
