// Decoding into an existing framework string from a position: what is
// replaced, and that a failure of the text or of memory leaves it untouched.
#include "oru/text/convert_to_container.h"

#include <string>

#include <gtest/gtest.h>

#include "heurap_host/allocator.h"
#include "oru/result_codes.h"
#include "oru/text/mb_char_converter.h"
#include "oru/text/utf16_char_converter_base.h"
#include "tests/support/scoped_ctype.h"

namespace {

using Converter =
    oru::detail::ConvertToContainer<oru::text::MbCharConverter, oru::text::detail::Utf16CharConverterBase<char16_t>>;
using oru::types::string16_t;
using test_support::ScopedCtype;

// Decodes byte ranges into a string that already has content, starting at a given position, and
// checks the returned code along with the content. Do reports failure through its result:
// InvalidArgument for bytes the locale cannot decode, OutOfMemory for a length or a block that
// cannot be had. In either case the target must keep its text, its buffer and its capacity.
std::u16string units(const string16_t& s) { return std::u16string(s.data(), s.length()); }

// Points into the caller's string without copying, so that string must live until Do returns. A
// temporary, as in range("x"), lasts to the end of the full expression, which is enough. The end
// comes from size(), so zero bytes inside are kept.
oru::types::range_t<const char*> range(const std::string& bytes) { return {bytes.data(), bytes.data() + bytes.size()}; }

TEST(ConvertToContainer, ReplacesEverythingFromThePosition) {
    ScopedCtype ctype("C.UTF-8");
    struct Case {
        const char16_t* target;
        // Units before the position stay, and the new length is the position plus the decoded
        // units, not the bytes. Six bytes decoded after = at position 1 give three units, so the
        // length is 4.
        unsigned position;
        std::string source;
        std::u16string expected;
    };
    const Case cases[] = {
        {u"", 0, "abc", u"abc"},
        {u"", 3, "", std::u16string(3, u'\0')},                      // gap zero-filled
        {u"ab", 5, "x", std::u16string{u'a', u'b', 0, 0, 0, u'x'}},  // past the end
        {u"hello world", 6, "abc", u"hello abc"},                    // truncates
        {u"hello", 2, "", u"he"},
        {u"", 0, std::string("a\0b", 3), std::u16string{u'a', 0, u'b'}},  // embedded zero byte
        {u"=", 1, "\xF0\x9F\x98\x80\xC3\xA9", std::u16string{u'=', char16_t(0xD83D), char16_t(0xDE00), u'\u00E9'}},
        {u"", 0, "a somewhat longer description text", u"a somewhat longer description text"},
    };
    for (const Case& k : cases) {
        string16_t target(k.target);
        EXPECT_EQ(Converter::Do(range(k.source), target, k.position), oru::result::Ok) << k.source;
        EXPECT_EQ(units(target), k.expected) << k.source;
        EXPECT_EQ(target.data()[target.length()], 0);
    }
}

TEST(ConvertToContainer, FailureLeavesTheTargetUntouched) {
    struct Case {
        const char* locale;
        std::string source;
        // The last two rows both ask for 0x7FFFFFFF units, as 0x7FFFFFFE + 1 and as 0x7FFFFFFF +
        // 0, so that length itself is already refused, even with nothing to decode.
        unsigned position;
        int expected;
    };
    const Case cases[] = {
        {"C", "caf\xC3\xA9", 0, oru::result::InvalidArgument},
        {"C.UTF-8", "ab\xE2\x82", 0, oru::result::InvalidArgument},
        {"C.UTF-8", "\xFF", 2, oru::result::InvalidArgument},
        // The new length would wrap around 32 bits or reach the size limit.
        {"C.UTF-8", "abc", 0xFFFFFFF0u, oru::result::OutOfMemory},
        {"C.UTF-8", "a", 0x7FFFFFFEu, oru::result::OutOfMemory},
        {"C.UTF-8", "", 0x7FFFFFFFu, oru::result::OutOfMemory},
    };
    for (const Case& k : cases) {
        ScopedCtype ctype(k.locale);
        // At 15 units the text is too long for the inline 7 and sits in a block, so the pointer
        // comparison below would reveal a reallocation.
        string16_t target(u"keep me, please");
        const char16_t* data = target.data();
        const unsigned capacity = target.capacity();
        EXPECT_EQ(Converter::Do(range(k.source), target, k.position), k.expected) << k.source;
        EXPECT_EQ(units(target), u"keep me, please");
        EXPECT_EQ(target.data(), data);
        EXPECT_EQ(target.capacity(), capacity);
    }
}

TEST(ConvertToContainer, MemoryFailureIsOutOfMemoryAndLeavesTheTargetUntouched) {
    ScopedCtype ctype("C");
    heurap::host::Allocator allocator;
    {
        string16_t target(u"abc", oru::Allocator<char16_t>(&allocator));
        allocator.FailFrom(1);
        // Just below the size limit: the growth is attempted and refused.
        EXPECT_EQ(Converter::Do(range("x"), target, 0x7FFFFFF0u), oru::result::OutOfMemory);
        // Position 1 plus 10 units is 11, more than the 7 inline, so a block is needed and
        // refused. The a before the position and the bc after it must both survive.
        EXPECT_EQ(Converter::Do(range("0123456789"), target, 1), oru::result::OutOfMemory);
        EXPECT_EQ(units(target), u"abc");
        EXPECT_EQ(target.capacity(), 7u);
        allocator.FailFrom(0);
    }
    // Read after the block has ended, because the string refers to the allocator for as long as it
    // lives.
    EXPECT_EQ(allocator.References(), 0);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

}  // namespace
