// ThrowOruSystemException when the process heap fails: a description that
// cannot be decoded for lack of memory becomes "Unknown description"; the
// exception keeps its site and code.
#include "content_filtering/internal/helpers/exception/throw_oru_system_exception.h"

#include <new>
#include <string>

#include <gtest/gtest.h>

#include "host/heapfail/failing_malloc.h"

namespace {

const char kPath[] = "content_filtering/internal/helpers/service_locator/service_locator_socks";
constexpr int kCode = static_cast<int>(0x80000041u);

TEST(ThrowOruSystemExceptionHeapfailTest, DecodingWithoutMemoryGivesUnknownDescription) {
    bool thrown = false;
    try {
        heapfail::Window window(1);  // the decoded copy of the description
        cf::helpers::ThrowOruSystemException(kPath, 50, "Create", kCode,
                                             "ServiceLocatorSocks::Create(): failed to create an object");
    } catch (const oru::SystemException& e) {
        thrown = true;
        EXPECT_TRUE(heapfail::Triggered());
        EXPECT_EQ(std::u16string(e.Description().data(), e.Description().length()), u"Unknown description");
        EXPECT_STREQ(e.File(), kPath);
        EXPECT_EQ(e.Line(), 50);
        EXPECT_EQ(e.Code(), kCode);
    }
    EXPECT_TRUE(thrown);
}

TEST(ThrowOruSystemExceptionHeapfailTest, NoMemoryAtAllGivesBadAlloc) {
    bool bad_alloc = false;
    try {
        heapfail::Window window(1, true);
        cf::helpers::ThrowOruSystemException(kPath, 50, "Create", kCode,
                                             "ServiceLocatorSocks::Create(): failed to create an object");
    } catch (const std::bad_alloc&) {
        bad_alloc = true;
    } catch (...) {
    }
    EXPECT_TRUE(bad_alloc);
}

}  // namespace
