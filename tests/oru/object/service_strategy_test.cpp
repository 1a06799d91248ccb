// The service strategy: what it takes from a locator, in which order, and
// what it gives back.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/object/service_strategy.h"
#include "oru/result_codes.h"

namespace {

using heurap::host::Host;
using heurap::host::LookupAnswer;
using heurap::host::ObjectEvent;

// Builds strategies against a fake host that counts references on its locator, allocator and
// tracer, then checks which pointers the strategy keeps and which references it gives back. The
// constructor does the lookups, so a test sets the locator's answers and any observers before it
// makes the strategy. Leaving the enclosing block destroys the strategy, and the counts are read
// again after that. Where a lookup fails, construction ends in a GetInterfaceException and the
// counts must be back at zero. Tests that need a Host make their own, so no counts carry over.
static_assert(sizeof(oru::StandardServiceStrategy) == 3 * sizeof(void*), "three pointers and nothing else");
static_assert(std::is_empty<oru::ObjectRootEx<oru::NoServiceStrategy>>::value, "the factory object keeps nothing");
static_assert(!std::is_copy_constructible<oru::StandardServiceStrategy>::value, "a copy would release twice");

TEST(ServiceStrategy, HoldsAllocatorTracerAndLocatorAndReleasesThemInReverse) {
    // Records the order in which the strategy releases what it holds.
    std::vector<std::string> released;
    Host host;
    auto record = [&released](const char* name) {
        return [&released, name](ObjectEvent event, int) {
            if (event == ObjectEvent::Release) released.push_back(name);
        };
    };
    host.allocator.SetReferenceObserver(record("allocator"));
    host.tracer.SetReferenceObserver(record("tracer"));
    host.locator.SetReferenceObserver(record("locator"));
    {
        oru::StandardServiceStrategy strategy(&host.locator);
        EXPECT_EQ(strategy.m_pAllocator, &host.allocator);
        EXPECT_EQ(strategy.m_pTracer, static_cast<oru::ITracer*>(&host.tracer));
        EXPECT_EQ(strategy.m_pServiceLocator, &host.locator);
        EXPECT_EQ(host.allocator.References(), 1);
        EXPECT_EQ(host.tracer.References(), 1);
        EXPECT_EQ(host.locator.References(), 1);
        // Field order: allocator, tracer, locator.
        const char* base = reinterpret_cast<const char*>(&strategy);
        EXPECT_EQ(reinterpret_cast<const char*>(&strategy.m_pAllocator) - base, 0);
        EXPECT_EQ(reinterpret_cast<const char*>(&strategy.m_pTracer) - base,
                  static_cast<std::ptrdiff_t>(sizeof(void*)));
        EXPECT_EQ(reinterpret_cast<const char*>(&strategy.m_pServiceLocator) - base,
                  static_cast<std::ptrdiff_t>(2 * sizeof(void*)));
        // Drops whatever was recorded while the strategy was built, so the comparison after the
        // block sees only the destructor's releases.
        released.clear();
    }
    // C++ unmakes bases and members in the reverse of the order they were built, so this list
    // mirrors the field offsets checked above. Reordering the fields would change both.
    EXPECT_EQ(released, (std::vector<std::string>{"locator", "tracer", "allocator"}));
}

TEST(ServiceStrategy, AFailedLookupThrowsWithTheIdThePlaceAndTheHostsResult) {
    // The tracer row is the one that tests unwinding: the allocator is looked up first and is
    // already held when the tracer lookup fails, so its count must drop back to 0.
    struct Case {
        unsigned iid;
        int allocator_refs_after;
    } cases[] = {{oru::IAllocator::IID, 0}, {oru::ITracer::IID, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iid);
        Host host;
        // The value is above INT_MAX, so it is written unsigned and cast. In a 32-bit int it
        // becomes -2147418095, with the same bits.
        constexpr int kHostFailure = static_cast<int>(0x80010011u);
        host.locator.SetAnswer(c.iid, LookupAnswer::Fail, kHostFailure);
        try {
            oru::StandardServiceStrategy strategy(&host.locator);
            ADD_FAILURE() << "no exception";
        } catch (const oru::GetInterfaceException& e) {
            EXPECT_EQ(e.Iid(), c.iid);
            EXPECT_EQ(e.Code(), kHostFailure);
            // The place is compared with a fixed path and line number, not with this test's own
            // position, so changing either in what the exception reports breaks this test.
            EXPECT_STREQ(e.File(), "oru/rtl/error_handling/../objclient");
            EXPECT_EQ(e.Line(), 104);
        }
        EXPECT_EQ(host.allocator.References(), c.allocator_refs_after) << "what was taken is given back";
        EXPECT_EQ(host.tracer.References(), 0);
        EXPECT_EQ(host.locator.References(), 0);
    }
}

TEST(ServiceStrategy, ALookupAnsweredWithNothingLeavesThatPointerNull) {
    Host host;
    // A success code with a null service does not count as a failure. No exception follows, so
    // code that uses m_pTracer has to be ready for null.
    host.locator.SetAnswer(oru::ITracer::IID, LookupAnswer::SucceedWithNull);
    oru::StandardServiceStrategy strategy(&host.locator);
    EXPECT_EQ(strategy.m_pTracer, nullptr);
    EXPECT_EQ(strategy.m_pAllocator, &host.allocator);
}

TEST(ServiceStrategy, ANullLocatorIsAFailedLookup) {
    try {
        oru::StandardServiceStrategy strategy(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const oru::GetInterfaceException& e) {
        // The allocator is the first service asked for, so its id is the one reported.
        EXPECT_EQ(e.Iid(), oru::IAllocator::IID);
        EXPECT_EQ(e.Code(), oru::result::InvalidArgument);
    }
}

TEST(ServiceStrategy, CompositesLeaveOutEmptyParts) {
    using TracerOnly =
        oru::CompositeServiceStrategyHelper<oru::NoServiceStrategy, oru::ServiceStrategyAdapter<oru::TracerProvider>>;
    static_assert(sizeof(TracerOnly) == sizeof(void*), "one pointer");
    Host host;
    {
        TracerOnly strategy(&host.locator);
        EXPECT_EQ(strategy.m_pTracer, static_cast<oru::ITracer*>(&host.tracer));
        EXPECT_EQ(host.allocator.References(), 0);
        // One lookup in total: the NoServiceStrategy part asks the locator for nothing.
        EXPECT_EQ(host.locator.Lookups(), 1u);
    }
    EXPECT_EQ(host.tracer.References(), 0);
}

TEST(ServiceStrategy, APointerLeftWithAFailedLookupIsReleased) {
    // Fails the allocator lookup, yet hands out a referenced allocator.
    Host host;
    host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::FailWithService, static_cast<int>(0x80010012u));
    // When a constructor throws, the object's own destructor does not run. The handed-out
    // reference therefore has to be given back during construction or by a part that was already
    // built.
    EXPECT_THROW(oru::StandardServiceStrategy strategy(&host.locator), oru::GetInterfaceException);
    EXPECT_EQ(host.allocator.References(), 0);
    EXPECT_EQ(host.locator.References(), 0);
}

}  // namespace
