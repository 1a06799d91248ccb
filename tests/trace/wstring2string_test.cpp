// ap::wstring2string: a wide text as UTF-8, and an empty result for an empty
// or unencodable text.
#include "trace/wstring2string.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::wstring wide(std::initializer_list<unsigned> values) {
    std::wstring text;
    for (unsigned v : values) text.push_back(static_cast<wchar_t>(v));
    return text;
}

TEST(Wstring2string, EncodesAsUtf8) {
    EXPECT_EQ(ap::wstring2string(L"AppendHtml (fake)"), "AppendHtml (fake)");
    EXPECT_EQ(ap::wstring2string(wide({0x20AC, 0x41})),
              "\xE2\x82\xAC"
              "A");
    EXPECT_EQ(ap::wstring2string(wide({0x7FFFFFFF})), "\xFD\xBF\xBF\xBF\xBF\xBF");
    EXPECT_EQ(ap::wstring2string(wide({0})), std::string(1, '\0'));
    // The six-byte worst case fits the buffer.
    const std::wstring longest(300, static_cast<wchar_t>(0x7FFFFFFF));
    EXPECT_EQ(ap::wstring2string(longest).size(), 1800u);
}

TEST(Wstring2string, EmptyOrUnencodableGivesAnEmptyString) {
    EXPECT_EQ(ap::wstring2string(L""), "");
    for (const std::wstring& text : {wide({0xDC00}), wide({0xDC00, 0x41}), wide({0x41, 0xDC00}),
                                     wide({0x41, 0xD800, 0x42}), wide({0x41, 0xFFFFFFFFu})})
        EXPECT_EQ(ap::wstring2string(text), "");
}

}  // namespace
