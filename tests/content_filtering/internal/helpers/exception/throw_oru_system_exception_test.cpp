// ThrowOruSystemException: a SystemException with the given site and code and
// the decoded description, or "Unknown description".
#include "content_filtering/internal/helpers/exception/throw_oru_system_exception.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/scoped_ctype.h"

namespace {

const char kPath[] = "content_filtering/internal/helpers/service_locator/service_locator_socks";
constexpr int kCode = static_cast<int>(0x80000041u);

std::u16string Description(const oru::Exception& e) {
    // Built from pointer and length, so zero units inside the description survive the copy and
    // take part in the comparison.
    return std::u16string(e.Description().data(), e.Description().length());
}

// Taking the array by reference keeps its size, which a char pointer would lose. "a\0b" arrives
// with N = 4: three units, zero included, plus the terminator.
template <std::size_t N>
void ExpectThrown(const char (&description)[N], const std::u16string& expected) {
    try {
        cf::helpers::ThrowOruSystemException(kPath, 50, "Create", kCode, description);
    } catch (const oru::SystemException& e) {
        EXPECT_EQ(typeid(e), typeid(oru::SystemException));
        EXPECT_STREQ(e.File(), kPath);
        EXPECT_EQ(e.Line(), 50);
        EXPECT_EQ(e.Code(), kCode);
        EXPECT_EQ(e.Nested(), nullptr);
        EXPECT_EQ(Description(e), expected);
        // Returning from the handler marks success, so the failure below is reached only when the
        // call throws nothing. Other exception types leave the function.
        return;
    }
    ADD_FAILURE() << "no SystemException thrown";
}

TEST(ThrowOruSystemExceptionTest, DecodesTheWholeArrayWithoutItsTerminator) {
    ExpectThrown("ServiceLocatorSocks::Create(): failed to create an object",
                 u"ServiceLocatorSocks::Create(): failed to create an object");
    // The array's own length counts, not the first zero.
    ExpectThrown("a\0b", std::u16string(u"a\0b", 3));
}

TEST(ThrowOruSystemExceptionTest, UndecodableDescriptionBecomesUnknownDescription) {
    // Lives to the end of the test, so the description is decoded under this locale.
    test_support::ScopedCtype ctype("C");
    ExpectThrown("bad \xff byte", u"Unknown description");
}

}  // namespace
