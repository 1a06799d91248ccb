// The multibyte decoders when the process heap runs out: Cast throws
// std::bad_alloc, Do returns 0x80000041 and leaves its target as it was.
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "host/heapfail/failing_malloc.h"
#include "oru/result_codes.h"
#include "oru/text/cast.h"
#include "oru/text/convert_to_container.h"
#include "tests/support/scoped_ctype.h"

namespace {

using Converter =
    oru::detail::ConvertToContainer<oru::text::MbCharConverter, oru::text::detail::Utf16CharConverterBase<char16_t>>;
using oru::types::string16_t;

// Longer than an inline content: the decoded string needs a heap block.
constexpr const char* kPath = "content_filtering/internal/helpers/excep\xC3\xA9";

std::u16string units(const string16_t& s) { return std::u16string(s.data(), s.length()); }

TEST(DecoderHeapFailure, CastThrowsBadAlloc) {
    test_support::ScopedCtype ctype("C.UTF-8");
    const std::u16string expected = units(oru::text::Cast<string16_t>(kPath));  // also loads the locale's converter
    ASSERT_EQ(expected.size(), 41u);
    std::size_t n = 1;
    for (;; ++n) {
        bool bad_alloc = false;
        string16_t result;  // a moved-in heap block: no allocation of its own
        heapfail::Arm(n);
        try {
            result = oru::text::Cast<string16_t>(kPath);
        } catch (const std::bad_alloc&) {
            bad_alloc = true;
        }
        heapfail::Disarm();
        if (!heapfail::Triggered()) {
            EXPECT_EQ(units(result), expected);
            break;
        }
        EXPECT_TRUE(bad_alloc) << "allocation " << n;
    }
    EXPECT_EQ(n, 2u);  // the string's one block
}

TEST(DecoderHeapFailure, DoReturnsOutOfMemoryAndKeepsTheTarget) {
    test_support::ScopedCtype ctype("C.UTF-8");
    const std::string source(kPath);
    const oru::types::range_t<const char*> range{source.data(), source.data() + source.size()};
    {
        // The C library loads the locale's converter on its first use, from
        // the heap: outside the window.
        string16_t warm_up;
        ASSERT_EQ(Converter::Do(range, warm_up, 0), oru::result::Ok);
    }
    for (const char16_t* before : {u"", u"abc", u"a text on the heap"}) {
        std::size_t n = 1;
        for (;; ++n) {
            string16_t target(before);
            const char16_t* data = target.data();
            heapfail::Arm(n);
            const int code = Converter::Do(range, target, 2);
            heapfail::Disarm();
            if (!heapfail::Triggered()) {
                EXPECT_EQ(code, oru::result::Ok);
                break;
            }
            EXPECT_EQ(code, oru::result::OutOfMemory) << "allocation " << n;
            EXPECT_EQ(units(target), std::u16string(before));
            EXPECT_EQ(target.data(), data);
        }
        EXPECT_GT(n, 1u);
    }
}

}  // namespace
