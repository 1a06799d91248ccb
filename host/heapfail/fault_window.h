// The numbering rule of a process-heap fault window, written once for the
// malloc replacement (failing_malloc.cpp) and for the fuzzers' renamed
// allocation functions. While a thread's window is armed, each of its
// allocation calls takes the next number from 1; the call numbered `fail_at`
// fails, and with `fail_later` every later one too; `fail_at` 0 only counts.
//
// Plain data with no constructor, so that a thread_local instance is
// initialised statically and never touches the heap it watches.
#pragma once

#include <cstddef>

namespace heapfail {

struct FaultWindow {
    bool armed;
    bool fail_later;
    std::size_t fail_at;  // 0: count only
    std::size_t count;
    std::size_t failures;

    // Starts a window that numbers from 1 and fails at `n`.
    void Arm(std::size_t n, bool later) noexcept { *this = {true, later, n, 0, 0}; }

    // Numbers one allocation call; true when it must fail.
    bool NextCallFails() noexcept {
        if (!armed) return false;
        const std::size_t number = ++count;
        const bool fail = fail_at != 0 && (number == fail_at || (fail_later && number > fail_at));
        if (fail) ++failures;
        return fail;
    }
};

}  // namespace heapfail
