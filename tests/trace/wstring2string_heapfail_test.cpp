// ap::wstring2string when the process heap runs out: std::bad_alloc, from the
// byte array or from the result.
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "host/heapfail/failing_malloc.h"
#include "trace/wstring2string.h"

namespace {

TEST(Wstring2stringHeapFailure, EachAllocationFailsAsBadAlloc) {
    // Longer than the result's small buffer, so that it allocates too.
    const std::wstring text(40, L'x');
    std::size_t n = 1;
    for (;; ++n) {
        bool bad_alloc = false;
        std::string result;
        heapfail::Arm(n);
        try {
            result = ap::wstring2string(text);
        } catch (const std::bad_alloc&) {
            bad_alloc = true;
        }
        heapfail::Disarm();
        if (!heapfail::Triggered()) {
            EXPECT_EQ(result, std::string(40, 'x'));
            break;
        }
        EXPECT_TRUE(bad_alloc) << "allocation " << n;
    }
    EXPECT_EQ(n, 3u);  // the array and the result
}

}  // namespace
