// The framework's char_traits: overlapping moves at every small size, and the
// length of a zero-terminated text.
#include "oru/types/char_traits.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// move against memmove, for every small size and shift in both directions:
// the small sizes take an inline path of their own.
template <class CharT>
void check_overlapping_moves() {
    for (std::size_t count = 0; count <= 20; ++count) {
        for (int shift = -5; shift <= 5; ++shift) {
            std::vector<CharT> actual(40), expected(40);
            for (std::size_t i = 0; i < 40; ++i) actual[i] = expected[i] = static_cast<CharT>(i + 1);
            CharT* source = actual.data() + 10;
            oru::char_traits<CharT>::move(source + shift, source, count);
            std::memmove(expected.data() + 10 + shift, expected.data() + 10, count * sizeof(CharT));
            EXPECT_EQ(actual, expected) << "count " << count << " shift " << shift;
        }
    }
}

TEST(CharTraits, MoveToleratesOverlapAtEverySize) {
    check_overlapping_moves<char16_t>();
    check_overlapping_moves<char>();
}

TEST(CharTraits, LengthCountsUnitsBeforeTheFirstZero) {
    EXPECT_EQ(oru::char_traits<char16_t>::length(u""), 0u);
    EXPECT_EQ(oru::char_traits<char16_t>::length(u"ab\0c"), 2u);
    EXPECT_EQ(oru::char_traits<char>::length("\xff\x80"), 2u);
}

}  // namespace
