// The framework string for both unit types: inline and heap contents, the
// blocks it takes from and gives back to its allocator, copies and moves,
// the size limits, and that a failed growth leaves the string as it was.
#include "oru/types/basic_string.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "heurap_host/allocator.h"

namespace {

using heurap::host::Allocator;
using oru::types::basic_string_t;
using oru::types::string16_t;
using oru::types::string_t;

// Tells an inline content from a heap block by address alone: data() lies within the object's own
// bytes or it does not. The range is half open, so a block that starts right behind the object
// counts as heap.
template <class S>
bool is_inline(const S& s) {
    const char* object = reinterpret_cast<const char*>(&s);
    const char* data = reinterpret_cast<const char*>(s.data());
    return data >= object && data < object + sizeof s;
}

// "abcdefghijklmnopqrstuvwxyzabcd..." as units of CharT.
template <class CharT>
std::vector<CharT> letters(unsigned n) {
    // The result holds n + 1 units, the last one zero, so data() can be passed on as a
    // zero-terminated text of length n. letters(0) is the empty text, and the 27th letter is 'a'
    // again.
    std::vector<CharT> units;
    for (unsigned i = 0; i < n; ++i) units.push_back(static_cast<CharT>('a' + i % 26));
    units.push_back(0);
    return units;
}

// Copies by length() rather than up to the first zero, so a wrong length or an embedded zero shows
// in the comparison.
template <class S>
std::basic_string<typename S::value_type> content(const S& s) {
    return std::basic_string<typename S::value_type>(s.data(), s.length());
}

template <class CharT>
class BasicStringTest : public ::testing::Test {
public:
    using String = basic_string_t<CharT>;
    // The longest content kept inside the object: 16 bytes less one unit for the terminator. That
    // is 16 / 2 - 1 = 7 units for char16_t and 16 / 1 - 1 = 15 for char. The tests derive their
    // lengths from it, so that each one meets the same boundary for both types.
    static constexpr unsigned inline_units = 16 / sizeof(CharT) - 1;
};
using CharTypes = ::testing::Types<char16_t, char>;
TYPED_TEST_SUITE(BasicStringTest, CharTypes);

TYPED_TEST(BasicStringTest, EmptyStringIsInlineAndZeroFilled) {
    using String = typename TestFixture::String;
    const String s;
    EXPECT_EQ(s.length(), 0u);
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), TestFixture::inline_units);
    EXPECT_TRUE(is_inline(s));
    // The loop runs up to and including inline_units, so the terminator's place is checked as
    // well.
    for (unsigned i = 0; i <= TestFixture::inline_units; ++i) EXPECT_EQ(s.data()[i], 0) << i;
    EXPECT_EQ(s.get_allocator().get(), nullptr);

    // A null text pointer is accepted and gives the same empty inline string as no argument.
    const String from_null(static_cast<const TypeParam*>(nullptr));
    EXPECT_TRUE(from_null.empty());
    EXPECT_TRUE(is_inline(from_null));
}

TYPED_TEST(BasicStringTest, GrowthDoublesFromTheInlineBufferIntoAllocatorBlocks) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    Allocator allocator;
    {
        String s(static_cast<const TypeParam*>(nullptr), oru::Allocator<TypeParam>(&allocator));
        EXPECT_EQ(allocator.References(), 1);
        std::vector<unsigned> capacities;
        for (unsigned i = 0; i < 4 * c + 1; ++i) {
            s.push_back(static_cast<TypeParam>('a' + i % 26));
            if (capacities.empty() || capacities.back() != s.capacity()) capacities.push_back(s.capacity());
            ASSERT_EQ(s.data()[s.length()], 0);
        }
        EXPECT_EQ(capacities, (std::vector<unsigned>{c, 2 * c, 4 * c, 8 * c}));
        EXPECT_EQ(allocator.AllocationSizes(),
                  (std::vector<std::size_t>{(2 * c + 1) * sizeof(TypeParam), (4 * c + 1) * sizeof(TypeParam),
                                            (8 * c + 1) * sizeof(TypeParam)}));
        EXPECT_EQ(allocator.LiveBlocks(), 1u);
        EXPECT_EQ(content(s), std::basic_string<TypeParam>(letters<TypeParam>(4 * c + 1).data()));
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
    EXPECT_EQ(allocator.References(), 0);
}

TYPED_TEST(BasicStringTest, AppendingNothingChangesNothing) {
    using String = typename TestFixture::String;
    const auto text = letters<TypeParam>(20);
    // An empty string, a short inline one and, at 20 units, one beyond both inline capacities. The
    // pointer text.data() + 20 - n picks the last n letters, which end at the terminator.
    for (unsigned n : {0u, 3u, 20u}) {
        String s(text.data() + 20 - n);
        const TypeParam* data = s.data();
        const unsigned capacity = s.capacity();
        s.append_by_traits(nullptr, 0);
        EXPECT_EQ(s.data(), data);
        EXPECT_EQ(s.length(), n);
        EXPECT_EQ(s.capacity(), capacity);
    }
}

// The appended range lies in the very buffer that the growth replaces. If the old buffer were
// freed or overwritten before its units were copied, the second half of the result would be
// garbage.
TYPED_TEST(BasicStringTest, AppendingItsOwnContentWhileGrowing) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    for (unsigned n : {c, 2 * c}) {  // inline full, heap full
        const auto text = letters<TypeParam>(n);
        String s(text.data());
        // A precondition of the case: the string must be exactly full, or the append would fit in
        // place and never reach the growth.
        ASSERT_EQ(s.capacity(), n);
        s.append_by_traits(s.data(), s.length());
        const std::basic_string<TypeParam> once(text.data());
        EXPECT_EQ(content(s), once + once);
        EXPECT_EQ(s.capacity(), 2 * n);
        EXPECT_EQ(s.data()[s.length()], 0);
    }
}

// A copy sizes its buffer from the length, not from the source's capacity. Up to c units stay
// inline; above that it is max(2 * c, length). With c = 7, length 10 gives 14 and length 16 gives
// 16.
TYPED_TEST(BasicStringTest, CopiesTakeTheLargerOfTwiceTheInlineCapacityAndTheLength) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    struct Case {
        unsigned length;
        unsigned capacity;
    };
    for (const Case& k : {Case{0, c}, Case{c, c}, Case{c + 3, 2 * c}, Case{2 * c + 2, 2 * c + 2}}) {
        Allocator allocator;
        const auto text = letters<TypeParam>(k.length);
        const String original(text.data(), oru::Allocator<TypeParam>(&allocator));
        const String copy(original);
        EXPECT_EQ(copy.capacity(), k.capacity) << k.length;
        EXPECT_EQ(is_inline(copy), k.length <= c);
        EXPECT_TRUE(copy == original);
        EXPECT_EQ(copy.get_allocator().get(), &allocator);
        // Original and copy each hold a reference of their own.
        EXPECT_EQ(allocator.References(), 2);
    }
}

TYPED_TEST(BasicStringTest, MoveTakesAHeapBlockAndCopiesAnInlineContent) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    Allocator allocator;
    // This holder counts as one reference for the whole test, which is why the counts below are
    // one higher than the number of strings.
    const oru::Allocator<TypeParam> reference(&allocator);
    {
        // c + 1 units is the shortest text that needs a heap block.
        const auto long_text = letters<TypeParam>(c + 1);
        String heap(long_text.data(), reference);
        const TypeParam* block = heap.data();
        const std::size_t allocations = allocator.AllocationSizes().size();
        String moved(std::move(heap));
        EXPECT_EQ(moved.data(), block);
        EXPECT_EQ(moved.length(), c + 1);
        EXPECT_EQ(allocator.AllocationSizes().size(), allocations);
        EXPECT_TRUE(heap.empty());
        EXPECT_TRUE(is_inline(heap));
        EXPECT_EQ(heap.capacity(), c);
        for (unsigned i = 0; i <= c; ++i) EXPECT_EQ(heap.data()[i], 0) << i;
        EXPECT_EQ(heap.get_allocator().get(), &allocator);  // kept until destroyed
        // The holder, the moved-from string and the new one: the move adds a reference and does
        // not take the source's.
        EXPECT_EQ(allocator.References(), 3);

        // A text of c units fills the inline buffer. That buffer is part of the source object, so
        // it cannot be handed over and the units have to be copied.
        const auto short_text = letters<TypeParam>(c);
        String small(short_text.data(), reference);
        String copied(std::move(small));
        EXPECT_TRUE(is_inline(copied));
        EXPECT_EQ(content(copied), std::basic_string<TypeParam>(short_text.data()));
        EXPECT_EQ(copied.data()[c], 0);
        // The source reads as the empty string its length says.
        EXPECT_EQ(small.length(), 0u);
        EXPECT_EQ(small.data()[0], 0);
    }
    EXPECT_EQ(allocator.References(), 1);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TYPED_TEST(BasicStringTest, AssignmentKeepsTheTargetsOwnAllocator) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    Allocator mine, theirs;
    const auto text = letters<TypeParam>(3 * c);
    {
        String target(nullptr, oru::Allocator<TypeParam>(&mine));
        const String source(text.data(), oru::Allocator<TypeParam>(&theirs));
        target = source;
        EXPECT_TRUE(target == source);
        EXPECT_EQ(target.get_allocator().get(), &mine);
        // The copy's block comes from the target's allocator although the source's belongs to the
        // other one.
        EXPECT_EQ(mine.LiveBlocks(), 1u);

        // A move between different allocators copies; the source is emptied.
        String other(text.data(), oru::Allocator<TypeParam>(&theirs));
        // Taking over the block here would make the target free it through an allocator that never
        // gave it out.
        target = std::move(other);
        EXPECT_EQ(content(target), std::basic_string<TypeParam>(text.data()));
        EXPECT_TRUE(other.empty());
        EXPECT_EQ(other.data()[0], 0);

        // Between equal allocators the block itself moves.
        String same(text.data(), oru::Allocator<TypeParam>(&mine));
        const TypeParam* block = same.data();
        target = std::move(same);
        EXPECT_EQ(target.data(), block);
        // Still one live block: the target gave its former one back when it took over the new one.
        EXPECT_EQ(mine.LiveBlocks(), 1u);

        target = target;  // self-assignment is harmless
        EXPECT_EQ(content(target), std::basic_string<TypeParam>(text.data()));
    }
    EXPECT_EQ(mine.LiveBlocks(), 0u);
    EXPECT_EQ(theirs.LiveBlocks(), 0u);
    EXPECT_EQ(mine.References() + theirs.References(), 0);
}

// Runs each growing operation on a full string while the allocator refuses. The string must keep
// its buffer, capacity, content and terminator, which holds only if nothing is changed before the
// new block is there.
TYPED_TEST(BasicStringTest, FailedAllocationLeavesTheStringAsItWas) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    const auto text = letters<TypeParam>(4 * c);
    struct Operation {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture. They can still use c,
        // because it is a constant whose value is known at compile time.
        void (*run)(String&, const TypeParam*);
        // False for the copy: copying an inline string takes no block, so there would be no
        // failure to see and the loop skips that pair.
        bool allocates_from_inline;
    };
    const Operation operations[] = {
        {"push_back", [](String& s, const TypeParam*) { s.push_back('x'); }, true},
        {"append_by_traits", [](String& s, const TypeParam* t) { s.append_by_traits(t, 4 * c); }, true},
        {"reserve_extra", [](String& s, const TypeParam*) { s.reserve_extra(4 * c); }, true},
        {"resize", [](String& s, const TypeParam*) { s.resize(4 * c, 'y'); }, true},
        {"copy", [](String& s, const TypeParam*) { String copy(s); }, false},
    };
    for (unsigned start : {c, 2 * c}) {  // inline full, heap full
        for (const Operation& operation : operations) {
            if (start == c && !operation.allocates_from_inline) continue;
            Allocator allocator;
            {
                String s(text.data() + 4 * c - start, oru::Allocator<TypeParam>(&allocator));
                const TypeParam* data = s.data();
                const auto before = content(s);
                // Set only after the construction, since the heap-full string needs its own first
                // block.
                allocator.FailFrom(1);
                EXPECT_THROW(operation.run(s, text.data()), std::bad_alloc) << operation.name;
                EXPECT_EQ(s.data(), data) << operation.name;
                EXPECT_EQ(s.capacity(), start) << operation.name;
                EXPECT_EQ(content(s), before) << operation.name;
                EXPECT_EQ(s.data()[s.length()], 0) << operation.name;
                allocator.FailFrom(0);
            }
            EXPECT_EQ(allocator.LiveBlocks(), 0u) << operation.name;
            EXPECT_EQ(allocator.References(), 0) << operation.name;
        }
    }
}

// The limit itself is already out of reach: a total of limit units throws, so the longest possible
// content is limit - 1.
TYPED_TEST(BasicStringTest, SizeLimitThrowsLengthErrorEvenWhenEmpty) {
    using String = typename TestFixture::String;
    const unsigned limit = String::limit;
    EXPECT_EQ(limit, sizeof(TypeParam) == 1 ? 0xFFFFFFFEu : 0x7FFFFFFFu);
    const auto text = letters<TypeParam>(5);
    for (unsigned length : {0u, 5u}) {
        String s(text.data() + 5 - length);
        // Each attempt must throw exactly this text and leave the string inline with its old
        // length. Any other exception escapes and fails the test.
        const auto expect_limit = [&](auto&& operation) {
            try {
                operation();
                ADD_FAILURE() << "no exception";
            } catch (const std::length_error& e) {
                EXPECT_STREQ(e.what(), "oru::basic_string_t::reserve_extra()");
            }
            EXPECT_EQ(s.length(), length);
            EXPECT_TRUE(is_inline(s));
        };
        expect_limit([&] { s.reserve_extra(limit - length); });
        // With length 5 the sum 5 + 0xFFFFFFFF wraps to 4 in 32 bits, which would look as if it
        // fitted. The check must not rely on that sum.
        expect_limit([&] { s.reserve_extra(0xFFFFFFFFu); });
        // The text holds far fewer units than the count says, so the limit must be checked before
        // any unit is read.
        expect_limit([&] { s.append_by_traits(text.data(), limit - length); });
        expect_limit([&] { s.resize(0xFFFFFFFFu); });
    }
}

TYPED_TEST(BasicStringTest, GrowingMovesTheContentAndFreesTheOldBlockOnce) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    Allocator allocator;
    const auto text = letters<TypeParam>(2 * c);
    {
        String s(text.data(), oru::Allocator<TypeParam>(&allocator));
        ASSERT_EQ(allocator.LiveBlocks(), 1u);
        s.reserve_extra(1);
        EXPECT_EQ(allocator.FreeCalls(), 1u);
        EXPECT_EQ(allocator.LiveBlocks(), 1u);
        // Uses the room just reserved, so no block changes here; the free count below rises by one
        // for the next growth alone.
        s.push_back(s[0]);
        // Length 2 * c + 1 plus 4 * c more units is beyond the present capacity and forces a
        // second move.
        s.reserve_extra(4 * c);
        EXPECT_EQ(allocator.FreeCalls(), 2u);
        EXPECT_EQ(allocator.LiveBlocks(), 1u);
        // The content moved; the terminator is the caller's to write.
        EXPECT_EQ(std::basic_string<TypeParam>(s.data(), 2 * c), std::basic_string<TypeParam>(text.data()));
        EXPECT_EQ(s[2 * c], text[0]);
    }
    EXPECT_EQ(allocator.FreeCalls(), 3u);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);

    // An inline content frees nothing when it moves to the heap.
    Allocator inline_allocator;
    String small(static_cast<const TypeParam*>(nullptr), oru::Allocator<TypeParam>(&inline_allocator));
    small.reserve_extra(c + 1);
    EXPECT_EQ(inline_allocator.FreeCalls(), 0u);
    EXPECT_EQ(inline_allocator.LiveBlocks(), 1u);
}

TYPED_TEST(BasicStringTest, InlineStringFreesNothingAndReleasesItsAllocatorOnce) {
    using String = typename TestFixture::String;
    Allocator allocator;
    {
        const auto text = letters<TypeParam>(TestFixture::inline_units);
        String s(text.data(), oru::Allocator<TypeParam>(&allocator));
        EXPECT_EQ(allocator.References(), 1);
    }
    EXPECT_EQ(allocator.References(), 0);
    EXPECT_EQ(allocator.FreeCalls(), 0u);
    EXPECT_TRUE(allocator.AllocationSizes().empty());
}

TYPED_TEST(BasicStringTest, ResizeFillsAndTruncatesWithoutGivingMemoryBack) {
    using String = typename TestFixture::String;
    const unsigned c = TestFixture::inline_units;
    const auto text = letters<TypeParam>(3);
    String s(text.data());
    // From 3 units to 2 * c + 1 adds 2 * c - 2 fill units. The length is one above twice the
    // inline capacity, so the capacity becomes the length itself.
    s.resize(2 * c + 1, 'z');
    EXPECT_EQ(content(s), std::basic_string<TypeParam>(text.data()) + std::basic_string<TypeParam>(2 * c - 2, 'z'));
    EXPECT_EQ(s.capacity(), 2 * c + 1);
    s.resize(2);
    EXPECT_EQ(content(s), std::basic_string<TypeParam>(text.data(), 2));
    EXPECT_EQ(s.data()[2], 0);
    EXPECT_EQ(s.capacity(), 2 * c + 1);
    // The units behind the cut still hold old letters from before, so growing again has to
    // overwrite them with zeros rather than just raise the length.
    s.resize(4);
    EXPECT_EQ(s[2], 0);
    EXPECT_EQ(s[3], 0);
    EXPECT_EQ(s[4], 0);
}

TYPED_TEST(BasicStringTest, ComparisonIsByContent) {
    using String = typename TestFixture::String;
    const auto abc = letters<TypeParam>(3);
    const auto ab = letters<TypeParam>(2);
    Allocator allocator;
    EXPECT_TRUE(String(abc.data()) == String(abc.data(), oru::Allocator<TypeParam>(&allocator)));
    EXPECT_TRUE(String(abc.data()) != String(ab.data()));
    // The content is "ab" and a zero, length 3. Read as zero-terminated text it would equal "ab",
    // so the comparison must include the length.
    String with_zero(ab.data());
    with_zero.push_back(0);
    EXPECT_TRUE(with_zero != String(ab.data()));
    EXPECT_TRUE(String() == String(static_cast<const TypeParam*>(nullptr)));
}

TEST(NarrowAssignment, FitsInPlaceOrTakesAFreshBlockWithoutCopying) {
    Allocator allocator;
    {
        string_t s("abc", oru::Allocator<char>(&allocator));
        s.assign("anti_phishing_service\t");  // 22 bytes > 15: max(30, 22)
        EXPECT_STREQ(s.data(), "anti_phishing_service\t");
        EXPECT_EQ(s.capacity(), 30u);
        EXPECT_EQ(allocator.AllocationSizes(), std::vector<std::size_t>{31});

        const char* block = s.data();
        s.assign("short");
        EXPECT_EQ(s.data(), block);
        EXPECT_STREQ(s.data(), "short");
        EXPECT_EQ(s.length(), 5u);

        const std::string longer(40, 'q');  // above 30: max(60, 40), old block freed
        s.assign(longer.c_str());
        EXPECT_EQ(std::string(s.data(), s.length()), longer);
        EXPECT_EQ(s.capacity(), 60u);
        EXPECT_EQ(allocator.LiveBlocks(), 1u);

        s.assign(nullptr);
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(s.data()[0], 0);

        // 100 bytes do not fit in 60, so a fresh block is needed and refused; the old block must
        // not be given up before that.
        allocator.FailFrom(1);
        const std::string huge(100, 'h');
        EXPECT_THROW(s.assign(huge.c_str()), std::bad_alloc);
        EXPECT_TRUE(s.empty());
        EXPECT_EQ(s.capacity(), 60u);
        allocator.FailFrom(0);
    }
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
    EXPECT_EQ(allocator.References(), 0);
}

// Traits that report a chosen text length, so that the size limits of the
// text constructor and of the narrow assignment are reached without a text of
// gigabytes. The allocator refuses every block: nothing large is allocated.
template <class CharT>
struct ReportedLengthTraits : oru::char_traits<CharT> {
    static std::size_t reported;
    static std::size_t length(const CharT*) noexcept { return reported; }
};
template <class CharT>
std::size_t ReportedLengthTraits<CharT>::reported = 0;

// Sets the reported length for CharT, runs the operation and turns its outcome into text, so that
// one comparison covers both the exception's type and its message.
template <class CharT, class Operation>
std::string limit_failure(std::size_t reported, Operation operation) {
    ReportedLengthTraits<CharT>::reported = reported;
    try {
        operation();
    } catch (const std::length_error& e) {
        return std::string("length_error ") + e.what();
    } catch (const std::bad_alloc&) {
        return "bad_alloc";
    }
    return "none";
}

TEST(StringLimits, TextConstructorAndNarrowAssignmentThrowTheirOwnTexts) {
    Allocator allocator;
    // With every block refused, "bad_alloc" means that a length got past the limit check and
    // "length_error" that it did not.
    allocator.FailFrom(1);
    {
        using String16 = basic_string_t<char16_t, ReportedLengthTraits<char16_t>>;
        const oru::Allocator<char16_t> refusing16(&allocator);
        const auto construct16 = [&] { String16 s(u"x", refusing16); };
        // One below the limit, the largest length let through.
        EXPECT_EQ(limit_failure<char16_t>(0x7FFFFFFEu, construct16), "bad_alloc");
        EXPECT_EQ(limit_failure<char16_t>(0x7FFFFFFFu, construct16),
                  "length_error oru::basic_string_t::reserve_extra()");
        if (sizeof(std::size_t) > 4) {
            // The reported length is 0x100000001, which cut to 32 bits would be 1 and pass as a
            // tiny inline text. It has to be checked at full width; a 32-bit size_t cannot hold
            // it, hence the condition.
            EXPECT_EQ(limit_failure<char16_t>(std::size_t(0xFFFFFFFFu) + 2, construct16),
                      "length_error oru::basic_string_t::reserve_extra()");
        }

        using String8 = basic_string_t<char, ReportedLengthTraits<char>>;
        String8 s(nullptr, oru::Allocator<char>(&allocator));
        // The count is passed explicitly, so this content does not depend on the length the traits
        // report.
        s.append_by_traits("kept", 4);
        const auto assign = [&] { s.assign("x"); };
        EXPECT_EQ(limit_failure<char>(0xFFFFFFFDu, assign), "bad_alloc");
        EXPECT_EQ(limit_failure<char>(0xFFFFFFFEu, assign), "length_error oru::basic_string_t::resize_extra_at");
        EXPECT_EQ(limit_failure<char>(0xFFFFFFFFu, assign), "length_error oru::basic_string_t::resize_extra_at");
        EXPECT_EQ(std::string(s.data(), s.length()), "kept");
        EXPECT_EQ(s.capacity(), 15u);
        EXPECT_EQ(s.data()[4], 0);
    }
    EXPECT_TRUE(allocator.AllocationSizes().empty());
    EXPECT_EQ(allocator.References(), 0);
}

TEST(String16, EighthUnitMovesToA30ByteBlock) {
    Allocator allocator;
    string16_t s(u"1234567", oru::Allocator<char16_t>(&allocator));
    EXPECT_TRUE(is_inline(s));
    EXPECT_TRUE(allocator.AllocationSizes().empty());
    s.push_back(u'8');
    EXPECT_FALSE(is_inline(s));
    EXPECT_EQ(s.capacity(), 14u);
    // Twice the inline 7 units plus the terminator: (14 + 1) * 2 = 30 bytes.
    EXPECT_EQ(allocator.AllocationSizes(), std::vector<std::size_t>{30});
    EXPECT_EQ(std::u16string(s.data()), u"12345678");
}

}  // namespace
