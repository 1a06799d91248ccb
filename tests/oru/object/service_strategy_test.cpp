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

static_assert(sizeof(oru::StandardServiceStrategy) == 3 * sizeof(void*), "three pointers and nothing else");
static_assert(std::is_empty<oru::ObjectRootEx<oru::NoServiceStrategy>>::value, "the factory object keeps nothing");
static_assert(!std::is_copy_constructible<oru::StandardServiceStrategy>::value, "a copy would release twice");

// Records the order in which the strategy releases what it holds.
std::vector<std::string> g_released;

template <class I>
struct Recorded : I {
    explicit Recorded(const char* name) : name(name) {}
    int AddRef() override { return ++refs; }
    int Release() override {
        g_released.push_back(name);
        return --refs;
    }
    int QueryInterface(unsigned, void**) override { return oru::result::NoInterface; }
    const char* name;
    int refs = 0;
};

struct RecordedAllocator : Recorded<oru::IAllocator> {
    RecordedAllocator() : Recorded("allocator") {}
    void* Allocate(std::size_t) override { return nullptr; }
    void* Reallocate(void*, std::size_t) override { return nullptr; }
    void Free(void*) override {}
};
struct RecordedTracer : Recorded<oru::ITracer> {
    RecordedTracer() : Recorded("tracer") {}
    int PrepareMsg(unsigned, char**, unsigned) override { return 1; }
    int TraceMsg(char*, unsigned) override { return 0; }
};
struct RecordedLocator : Recorded<oru::IServiceLocator> {
    RecordedLocator() : Recorded("locator") {}
    int GetInterface(unsigned iid, unsigned, void** out) override {
        oru::IObject* service = nullptr;
        if (iid == oru::IAllocator::IID) service = &allocator;
        if (iid == oru::ITracer::IID) service = &tracer;
        if (!service) return oru::result::NoInterface;
        service->AddRef();
        *out = service;
        return 0;
    }
    RecordedAllocator allocator;
    RecordedTracer tracer;
};

TEST(ServiceStrategy, HoldsAllocatorTracerAndLocatorAndReleasesThemInReverse) {
    RecordedLocator locator;
    {
        oru::StandardServiceStrategy strategy(&locator);
        EXPECT_EQ(strategy.m_pAllocator, &locator.allocator);
        EXPECT_EQ(strategy.m_pTracer, &locator.tracer);
        EXPECT_EQ(strategy.m_pServiceLocator, &locator);
        EXPECT_EQ(locator.allocator.refs, 1);
        EXPECT_EQ(locator.tracer.refs, 1);
        EXPECT_EQ(locator.refs, 1);
        // Field order: allocator, tracer, locator.
        const char* base = reinterpret_cast<const char*>(&strategy);
        EXPECT_EQ(reinterpret_cast<const char*>(&strategy.m_pAllocator) - base, 0);
        EXPECT_EQ(reinterpret_cast<const char*>(&strategy.m_pTracer) - base,
                  static_cast<std::ptrdiff_t>(sizeof(void*)));
        EXPECT_EQ(reinterpret_cast<const char*>(&strategy.m_pServiceLocator) - base,
                  static_cast<std::ptrdiff_t>(2 * sizeof(void*)));
        g_released.clear();
    }
    EXPECT_EQ(g_released, (std::vector<std::string>{"locator", "tracer", "allocator"}));
}

TEST(ServiceStrategy, AFailedLookupThrowsWithTheIdThePlaceAndTheHostsResult) {
    struct Case {
        unsigned iid;
        int allocator_refs_after;
    } cases[] = {{oru::IAllocator::IID, 0}, {oru::ITracer::IID, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iid);
        Host host;
        constexpr int kHostFailure = static_cast<int>(0x80010011u);
        host.locator.SetAnswer(c.iid, LookupAnswer::Fail, kHostFailure);
        try {
            oru::StandardServiceStrategy strategy(&host.locator);
            ADD_FAILURE() << "no exception";
        } catch (const oru::GetInterfaceException& e) {
            EXPECT_EQ(e.Iid(), c.iid);
            EXPECT_EQ(e.Code(), kHostFailure);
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
        EXPECT_EQ(e.Iid(), oru::IAllocator::IID);
        EXPECT_EQ(e.Code(), oru::result::InvalidArgument);
    }
}

TEST(ServiceStrategy, CompositesLeaveOutEmptyParts) {
    using TracerOnly = oru::CompositeServiceStrategyHelper<oru::NoServiceStrategy,
                                                           oru::ServiceStrategyAdapter<oru::TracerProvider>>;
    static_assert(sizeof(TracerOnly) == sizeof(void*), "one pointer");
    Host host;
    {
        TracerOnly strategy(&host.locator);
        EXPECT_EQ(strategy.m_pTracer, static_cast<oru::ITracer*>(&host.tracer));
        EXPECT_EQ(host.allocator.References(), 0);
        EXPECT_EQ(host.locator.Lookups(), 1u);
    }
    EXPECT_EQ(host.tracer.References(), 0);
}

TEST(ServiceStrategy, APointerLeftWithAFailedLookupIsReleased) {
    // Fails every lookup, yet hands out a referenced allocator.
    struct SloppyLocator : RecordedLocator {
        int GetInterface(unsigned, unsigned, void** out) override {
            allocator.AddRef();
            *out = static_cast<oru::IAllocator*>(&allocator);
            return static_cast<int>(0x80010012u);
        }
    } locator;
    EXPECT_THROW(oru::StandardServiceStrategy strategy(&locator), oru::GetInterfaceException);
    EXPECT_EQ(locator.allocator.refs, 0);
    EXPECT_EQ(locator.refs, 0);
}

}  // namespace
