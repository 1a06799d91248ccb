// The string's one growth rule: the capacity chosen, the block size, and the
// two errors at the size limit and past the representable block size.
#include "oru/types/basic_string_growth.h"

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using oru::types::detail::plan_string_growth;

constexpr unsigned L16 = 0x7FFFFFFFu;  // char16_t
constexpr unsigned L8 = 0xFFFFFFFEu;   // char
constexpr const char* text = "oru::basic_string_t::reserve_extra()";

TEST(StringGrowth, CapacityIsTheLargerOfTwiceTheOldAndTheNeed) {
    struct Case {
        unsigned capacity, length, extra, limit;
        std::size_t unit;
        unsigned expected;
    };
    const Case cases[] = {
        {7, 7, 1, L16, 2, 14},
        {14, 14, 1, L16, 2, 28},
        {7, 0, 20, L16, 2, 20},
        {15, 15, 1, L8, 1, 30},
        {7, 3, 100, L16, 2, 103},
        // The doubled capacity is capped at the longest content (L - 1).
        {0x40000000u, 0x40000000u, 1, L16, 2, L16 - 1},
        {0x7FFFFFF0u, 0x7FFFFFF0u, 1, L16, 2, L16 - 1},
        {0x80000000u, 0x80000000u, 1, L8, 1, L8 - 1},
        {0xFFFFFFF0u, 0xFFFFFFF0u, 1, L8, 1, L8 - 1},
        // The need itself up to the longest content.
        {7, 0, L16 - 1, L16, 2, L16 - 1},
        {15, 10, L8 - 11, L8, 1, L8 - 1},
    };
    for (const Case& k : cases) {
        const auto growth = plan_string_growth(k.capacity, k.length, k.extra, k.limit, k.unit, text);
        EXPECT_EQ(growth.capacity, k.expected) << k.capacity << " " << k.length << " " << k.extra;
        EXPECT_EQ(growth.block_bytes, (std::size_t(growth.capacity) + 1) * k.unit);
    }
}

TEST(StringGrowth, BlockOfTheLongestUtf16ContentFitsA32BitSize) {
    // 0x7FFFFFFF units of 2 bytes: 0xFFFFFFFE bytes, representable in 32 bits.
    const auto growth = plan_string_growth(0x40000000u, 0x40000000u, 1, L16, 2, text);
    EXPECT_EQ(growth.block_bytes, std::size_t(0xFFFFFFFEu));
}

TEST(StringGrowth, ReachingTheLimitIsALengthError) {
    struct Case {
        unsigned length, extra, limit;
    };
    const Case cases[] = {{0, L16, L16}, {5, L16 - 5, L16}, {5, 0xFFFFFFFFu, L16},
                          {0, L8, L8},   {1, L8 - 1, L8},   {L16, 0, L16}};
    for (const Case& k : cases) {
        try {
            plan_string_growth(15, k.length, k.extra, k.limit, 2, "oru::basic_string_t::resize_extra_at");
            ADD_FAILURE() << k.length << " " << k.extra;
        } catch (const std::length_error& e) {
            EXPECT_STREQ(e.what(), "oru::basic_string_t::resize_extra_at");
        }
    }
}

TEST(StringGrowth, UnrepresentableBlockSizeIsBadAlloc) {
    // Four-byte units near the 32-bit limit overflow a 32-bit size_t.
    const bool narrow_size = sizeof(std::size_t) == 4;
    if (narrow_size) {
        EXPECT_THROW(plan_string_growth(0x40000000u, 0x40000000u, 1, L16, 4, text), std::bad_alloc);
    } else {
        EXPECT_EQ(plan_string_growth(0x40000000u, 0x40000000u, 1, L16, 4, text).block_bytes,
                  std::size_t(0x7FFFFFFFu) * 4);
    }
    const std::size_t huge_unit = std::numeric_limits<std::size_t>::max() / 8;
    EXPECT_THROW(plan_string_growth(7, 7, 1, L16, huge_unit, text), std::bad_alloc);
}

}  // namespace
