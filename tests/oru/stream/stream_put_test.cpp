// The formatting functions on the framework string: digits, prefixes, fill
// and adjustment of numbers and narrow texts, one reservation per piece, and
// what stays appended when memory runs out.
#include "oru/stream/stream_put.h"

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heurap_host/allocator.h"
#include "oru/types/basic_string.h"
#include "tests/support/scoped_ctype.h"

namespace {

using oru::stream::format_options_t;
using oru::stream::stream_put_cstr;
using oru::stream::stream_put_uint;
using oru::types::string16_t;
using tokens = oru::stream::formatting_tokens<char16_t>;

// Formats numbers and narrow texts into framework strings and compares the whole content and the
// returned count with what is expected. Targets in the tables begin with X=, which shows that text
// is appended and not overwritten; the returned count leaves those two units out. Option records
// come from two constants that with() varies, while precision is set separately for texts. The
// last two tests give the string a recording allocator, to see the size of each block and to make
// growth fail halfway.
std::u16string units(const string16_t& s) { return std::u16string(s.data(), s.length()); }

constexpr format_options_t text_record{0, 10, -1, 1, u' ', false};
// Width 8 with a u'0' fill before the digits: 1 becomes seven fill units and one digit, 00000001,
// while 0x80000046 already has eight digits and gets none.
constexpr format_options_t hex_record{8, 16, -1, 1, u'0', false};

// Works on a copy, so the shared constants stay as they are. Fields not named here, precision
// among them, keep the value of the record passed in.
format_options_t with(format_options_t options, unsigned width, int adjust, unsigned fill, bool show_base = false) {
    options.width = width;
    options.adjust = adjust;
    options.fill = fill;
    options.show_base = show_base;
    return options;
}

TEST(FormattingTokens, Content) {
    EXPECT_EQ(std::u16string(tokens::negative, 1), u"-");
    EXPECT_EQ(std::u16string(tokens::base_lower, 2), u"0x");
    // The length is given because the table ends in three zero units, at which a plain string read
    // would stop. Digit values 36 to 38 select them, which is why 38 in base 39 appends one zero
    // unit.
    EXPECT_EQ(std::u16string(tokens::digits_lower, 39),
              std::u16string(u"0123456789abcdefghijklmnopqrstuvwxyz") + std::u16string(3, u'\0'));
}

TEST(StreamPutUint, AppendsUnderWidthFillAdjustmentAndBase) {
    struct Case {
        // The base passed here decides the digits, whatever the record says: 5 in base 2 gives 101
        // with the same text_record that formats decimals.
        unsigned value, base;
        format_options_t options;
        const char16_t* prefix;
        // Length 0 means no explicit prefix, even if the pointer is set. Otherwise the prefix
        // counts towards the width: 70 with width 4 and a minus sign leaves 4 - 1 - 2 = 1 fill
        // unit, giving -070.
        unsigned prefix_length;
        std::u16string expected;
    };
    // Adjustment places the fill: 1 before the prefix, 0 between prefix and digits, -1 after the
    // digits. For 255 in base 16 with width 6, 0xff takes four units and two are filled. A fill of
    // 0x10000 is one past the largest 16-bit unit and turns filling off.
    const Case cases[] = {
        {0x80000046u, 16, hex_record, nullptr, 0, u"80000046"},
        {0x1u, 16, hex_record, nullptr, 0, u"00000001"},
        {0xFFFFFFFFu, 16, hex_record, nullptr, 0, u"ffffffff"},
        {0, 10, text_record, nullptr, 0, u"0"},
        {4294967295u, 10, text_record, nullptr, 0, u"4294967295"},
        {5, 2, text_record, nullptr, 0, u"101"},
        {0xFFFFFFFFu, 2, text_record, nullptr, 0, std::u16string(32, u'1')},
        {255, 16, with(text_record, 6, 1, u' ', true), nullptr, 0, u"  0xff"},
        {255, 16, with(text_record, 6, 0, u' ', true), nullptr, 0, u"0x  ff"},
        {255, 16, with(text_record, 6, -1, u' ', true), nullptr, 0, u"0xff  "},
        {8, 8, with(text_record, 0, 1, u' ', true), nullptr, 0, u"010"},
        {10, 10, with(text_record, 0, 1, u' ', true), nullptr, 0, u"10"},  // no automatic prefix for 10
        {10, 40, with(text_record, 0, 1, u' ', true), nullptr, 0, u"a"},   // base 39, no automatic prefix
        {38, 39, text_record, nullptr, 0, std::u16string(1, u'\0')},       // digit value 38 is a zero unit
        {39, 39, text_record, nullptr, 0, u"10"},
        {70, 10, with(text_record, 4, 0, u'0'), tokens::negative, 1, u"-070"},       // explicit prefix, fill after it
        {70, 16, with(text_record, 0, 1, u' ', true), tokens::negative, 1, u"-46"},  // explicit prefix wins
        {7, 10, text_record, tokens::negative, 0, u"7"},                             // length 0: no prefix
        {255, 16, with(text_record, 6, 1, 0x10000u, true), nullptr, 0, u"0xff"},     // fill off
        {1, 10, with(text_record, 4, 1, 0xFFFFu), nullptr, 0,
         std::u16string(3, u'\xFFFF') + u"1"},                           // the last fill unit
        {1234, 10, with(text_record, 3, 1, u'*'), nullptr, 0, u"1234"},  // wider than the width
    };
    for (const Case& k : cases) {
        string16_t target(u"X=");
        const unsigned appended = stream_put_uint(target, k.options, k.value, k.base, k.prefix, k.prefix_length);
        EXPECT_EQ(units(target), u"X=" + k.expected) << k.value << " base " << k.base;
        EXPECT_EQ(appended, k.expected.size()) << k.value << " base " << k.base;
        // The string must stay zero-terminated after every append, since data() can be read as a
        // plain text.
        EXPECT_EQ(target.data()[target.length()], 0);
    }
}

TEST(StreamPutCstr, AppendsUnderWidthFillAdjustmentAndPrecision) {
    test_support::ScopedCtype ctype("C.UTF-8");
    struct Case {
        const char* text;
        format_options_t options;
        // -1 reads up to the zero byte, and any other value is an upper limit on the bytes taken.
        // The rows with a null text use 0, so nothing is read through the pointer.
        int precision;
        std::u16string expected;
    };
    // Some literals are split before the b because it is a hex digit and would otherwise be taken
    // into the escape in front of it.
    const Case cases[] = {
        {"iid:", text_record, -1, u"iid:"},
        {"iid:", with(text_record, 6, -1, u'*'), -1, u"iid:**"},
        {"iid:", with(text_record, 6, 1, u'*'), -1, u"**iid:"},
        {"iid:", with(text_record, 6, 0, u'*'), -1, u"**iid:"},  // 0 fills before, like right adjustment
        {"iid:", with(text_record, 6, 1, 0x10000u), -1, u"iid:"},
        {"abc", text_record, 2, u"ab"},
        {"abc", text_record, 5, u"abc"},  // stops at the zero byte
        {nullptr, with(text_record, 3, 1, u'.'), 0, u"..."},
        {nullptr, text_record, 0, u""},
        {"", with(text_record, 2, -1, u'-'), -1, u"--"},
        {"a\xC3\xA9"
         "b",
         text_record, -1, u"a"},  // a multibyte character ends the text
        {"a\xC3\xA9"
         "b",
         with(text_record, 6, -1, u'_'), -1, u"a__"},  // the width counts bytes; the trailing fill still comes
    };
    for (const Case& k : cases) {
        format_options_t options = k.options;
        options.precision = k.precision;
        string16_t target(u"X=");
        const unsigned appended = stream_put_cstr(target, options, k.text);
        EXPECT_EQ(units(target), u"X=" + k.expected) << (k.text ? k.text : "(null)");
        // The count is of units really appended, not of the width. The text a, C3, A9, b has four
        // bytes, so width 6 adds two fill units; only a is written before them, and the result is
        // 3.
        EXPECT_EQ(appended, k.expected.size()) << (k.text ? k.text : "(null)");
    }
}

TEST(StreamPutCstr, TheCLocaleStopsAtAByteAbove0x7F) {
    test_support::ScopedCtype ctype("C");
    string16_t target;
    EXPECT_EQ(stream_put_cstr(target, text_record, "ok\xE9no"), 2u);
    EXPECT_EQ(units(target), u"ok");
}

TEST(StreamPut, EachPieceIsReservedOnce) {
    heurap::host::Allocator allocator;
    {
        string16_t target(nullptr, oru::Allocator<char16_t>(&allocator));
        EXPECT_EQ(stream_put_cstr(target, with(text_record, 100, 1, u' '), ""), 100u);
        // 100 fill units and the terminating zero make 101 units of two bytes, 202 in all,
        // requested in one go.
        EXPECT_EQ(allocator.AllocationSizes(), std::vector<std::size_t>{202});
        EXPECT_EQ(units(target), std::u16string(100, u' '));
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
    {
        // 20 units past an inline capacity of 7: one block of 20 units, not
        // 14 and then 28 as a unit at a time would grow.
        string16_t target(nullptr, oru::Allocator<char16_t>(&allocator));
        EXPECT_EQ(stream_put_cstr(target, text_record, "abcdefghijklmnopqrst"), 20u);
        // The list covers both blocks of this test: 202 is from the string above, and 42 is (20 +
        // 1) * 2 for this one.
        EXPECT_EQ(allocator.AllocationSizes(), (std::vector<std::size_t>{202, 42}));
        EXPECT_EQ(units(target), u"abcdefghijklmnopqrst");
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST(StreamPut, MemoryFailureKeepsWhatWasAppended) {
    heurap::host::Allocator allocator;
    {
        string16_t target(u"ab", oru::Allocator<char16_t>(&allocator));
        // The target's ab is held inline, so the first request from here on, the one that fails,
        // is made by the formatting. Six digits and the prefix leave 12 - 8 = 4 fill units; ab0x
        // takes four of the seven inline units, and four more need a block.
        allocator.FailFrom(1);
        // The prefix fits inline; the fill between it and the digits does not.
        EXPECT_THROW(stream_put_uint(target, with(text_record, 12, 0, u'0', true), 0xABCDEFu, 16, nullptr, 0),
                     std::bad_alloc);
        EXPECT_EQ(units(target), u"ab0x");
        // The exception is length_error although the allocator is still refusing, so the size
        // limit is checked before memory is asked for.
        EXPECT_THROW(stream_put_cstr(target, with(text_record, 0x7FFFFFFFu, 1, u' '), "x"), std::length_error);
        EXPECT_EQ(units(target), u"ab0x");
        allocator.FailFrom(0);
    }
    EXPECT_EQ(allocator.References(), 0);
}

}  // namespace
