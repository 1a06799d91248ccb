// The multibyte decoders into the framework string: UTF-8 with surrogate
// pairs, refusal of undecodable text, and the capacity of the result.
#include "oru/text/cast.h"

#include <new>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "tests/support/scoped_ctype.h"

namespace {

using oru::text::Cast;
using oru::types::string16_t;
using test_support::ScopedCtype;

// Casts narrow text to the framework string and checks the decoded UTF-16 units, the capacity, and
// the exception for bytes that do not decode. What decodes depends on the character locale, so
// each test sets one through ScopedCtype and keeps it alive during its casts.
std::u16string units(const string16_t& s) { return std::u16string(s.data(), s.length()); }

TEST(Cast, NullAndEmptyTextGiveAnEmptyInlineString) {
    ScopedCtype ctype("C");
    // A bare nullptr in the braces below would have its own type, and the list's element type
    // could not be deduced.
    const char* null_text = nullptr;
    for (const char* text : {null_text, ""}) {
        const string16_t s = Cast<string16_t>(text);
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(s.capacity(), 7u);
        EXPECT_EQ(s.data()[0], 0);
        EXPECT_EQ(s.get_allocator().get(), nullptr);
    }
}

TEST(Cast, DecodesUtf8IncludingSurrogatePairs) {
    ScopedCtype ctype("C.UTF-8");
    struct Case {
        const char* text;
        std::u16string expected;
    };
    // Code points above U+FFFF become two units. For U+1F600, subtracting 0x10000 leaves 0xF600;
    // its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
    const Case cases[] = {
        {"iid:", u"iid:"},
        {"caf\xC3\xA9", u"caf\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", std::u16string{char16_t(0xD83D), char16_t(0xDE00)}},
        {"a\xF4\x8F\xBF\xBF"
         "b",
         std::u16string{u'a', char16_t(0xDBFF), char16_t(0xDFFF), u'b'}},
    };
    for (const Case& k : cases) EXPECT_EQ(units(Cast<string16_t>(k.text)), k.expected) << k.text;
}

TEST(Cast, UndecodableTextThrowsBadCast) {
    struct Case {
        const char* locale;
        const char* text;
    };
    const Case cases[] = {
        {"C", "caf\xC3\xA9"},              // the C locale here takes ASCII only
        {"C.UTF-8", "ab\xE2\x82"},         // cut off by the end
        {"C.UTF-8", "\x80"},               // stray continuation byte
        {"C.UTF-8", "x\xF4\x90\x80\x80"},  // above U+10FFFF
    };
    for (const Case& k : cases) {
        ScopedCtype ctype(k.locale);
        EXPECT_THROW(Cast<string16_t>(k.text), std::bad_cast) << k.locale << " " << k.text;
    }
}

TEST(Cast, CapacityIsTheLargerOf14AndTheLength) {
    ScopedCtype ctype("C");
    struct Case {
        unsigned length, capacity;
    };
    // Up to 7 units stay inline. 8 units need a block and get max(14, 8) = 14, while 15 units get
    // exactly 15, with no room to spare.
    for (const Case& k : {Case{7, 7}, Case{8, 14}, Case{14, 14}, Case{15, 15}, Case{40, 40}}) {
        const std::string text(k.length, 'p');
        const string16_t s = Cast<string16_t>(text.c_str());
        EXPECT_EQ(s.length(), k.length);
        EXPECT_EQ(s.capacity(), k.capacity) << k.length;
        EXPECT_EQ(units(s), std::u16string(k.length, u'p'));
        EXPECT_EQ(s.data()[k.length], 0);
    }
}

TEST(Cast, AcceptsCharPointersAndArrays) {
    ScopedCtype ctype("C");
    char buffer[] = "line 104";
    char* pointer = buffer;
    EXPECT_EQ(units(Cast<string16_t>(pointer)), u"line 104");
    EXPECT_EQ(units(Cast<string16_t>(buffer)), u"line 104");
}

}  // namespace
