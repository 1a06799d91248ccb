// The host library's service locator serves the allocator, the tracer and
// itself with one reference each, and fails or answers oddly exactly at the
// lookups it is told to: the K-th, from the K-th on, or per id.
#include "heurap_host/service_locator.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "heurap_host/host.h"
#include "oru/result_codes.h"

namespace {

using heurap::host::Host;
using heurap::host::LookupAnswer;

constexpr int kFailure = static_cast<int>(0x80000043u);

// Looks `iid` up; returns the result and stores the pointer (releasing it).
int Lookup(Host& host, unsigned iid, void** got) {
    // Starts non-null, so a null in `got` shows that the locator wrote it and did not merely leave
    // the argument alone.
    void* out = reinterpret_cast<void*>(1);
    const int result = host.locator.GetInterface(iid, 0, &out);
    *got = out;
    // Releases on failure too, because FailWithService hands out a reference together with an
    // error. The pointer left in `got` is then good only for a null check.
    if (out != nullptr) static_cast<oru::IObject*>(out)->Release();
    return result;
}

TEST(HostServiceLocator, ServesAllocatorTracerAndItselfWithAReference) {
    Host host;
    void* out = nullptr;
    ASSERT_EQ(host.locator.GetInterface(oru::IAllocator::IID, 0, &out), 0);
    EXPECT_EQ(out, static_cast<oru::IAllocator*>(&host.allocator));
    ASSERT_EQ(host.locator.GetInterface(oru::ITracer::IID, 0, &out), 0);
    EXPECT_EQ(out, static_cast<oru::ITracer*>(&host.tracer));
    ASSERT_EQ(host.locator.GetInterface(oru::IServiceLocator::IID, 0, &out), 0);
    EXPECT_EQ(out, static_cast<oru::IServiceLocator*>(&host.locator));
    // One reference per served lookup; the three Release calls below give them back.
    EXPECT_EQ(host.allocator.References(), 1);
    EXPECT_EQ(host.tracer.References(), 1);
    EXPECT_EQ(host.locator.References(), 1);
    host.allocator.Release();
    host.tracer.Release();
    host.locator.Release();

    EXPECT_EQ(host.locator.GetInterface(0x12345678u, 0, &out), oru::result::NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(host.locator.GetInterface(oru::ITracer::IID, 0, nullptr), oru::result::InvalidArgument);
    // Three served lookups, the unknown id and the call with a null out pointer make five; the
    // tracer's two are the served one and the null one.
    EXPECT_EQ(host.locator.Lookups(), 5u);
    EXPECT_EQ(host.locator.Lookups(oru::ITracer::IID), 2u);
    EXPECT_EQ(host.locator.LookupLog().size(), 5u);
    EXPECT_EQ(host.Counts(), Host().Counts());
}

TEST(HostServiceLocator, ConfiguredAnswersPerLookup) {
    struct Case {
        const char* name;
        LookupAnswer answer;
        // Lookups of this id served normally before `answer` takes over: with 2, lookups 0 and 1
        // give 0 and lookups 2 and 3 give kFailure.
        std::size_t after;
        // Expected results of four tracer lookups.
        int results[4];
        bool null[4];
    };
    const Case cases[] = {
        {"fail at once", LookupAnswer::Fail, 0, {kFailure, kFailure, kFailure, kFailure}, {true, true, true, true}},
        {"fail after 2", LookupAnswer::Fail, 2, {0, 0, kFailure, kFailure}, {false, false, true, true}},
        {"null after 1", LookupAnswer::SucceedWithNull, 1, {0, 0, 0, 0}, {false, true, true, true}},
        // Each pointer is released by Lookup: a missing reference aborts.
        {"fail with the service after 1",
         LookupAnswer::FailWithService,
         1,
         {0, kFailure, kFailure, kFailure},
         {false, false, false, false}},
    };
    for (const Case& c : cases) {
        Host host;
        host.locator.SetAnswer(oru::ITracer::IID, c.answer, kFailure, c.after);
        for (int i = 0; i < 4; ++i) {
            void* got = nullptr;
            EXPECT_EQ(Lookup(host, oru::ITracer::IID, &got), c.results[i]) << c.name << " lookup " << i;
            EXPECT_EQ(got == nullptr, c.null[i]) << c.name << " lookup " << i;
            // An allocator lookup follows each tracer lookup to show that `after` counts per id.
            // Were both counted, "fail after 2" would be used up by tracer lookup 0 and this one,
            // and tracer lookup 1 would already fail.
            void* allocator = nullptr;
            EXPECT_EQ(Lookup(host, oru::IAllocator::IID, &allocator), 0) << "other ids are untouched";
        }
        host.locator.SetAnswer(oru::ITracer::IID, LookupAnswer::Serve);
        void* got = nullptr;
        EXPECT_EQ(Lookup(host, oru::ITracer::IID, &got), 0) << c.name;
        // Zero also after FailWithService, since its references were real and Lookup released
        // them.
        EXPECT_EQ(host.tracer.References(), 0) << c.name;
    }
}

TEST(HostServiceLocator, ObserverSeesEachReferenceChangeUntilRemoved) {
    using Event = heurap::host::ObjectEvent;
    Host host;
    std::vector<std::pair<Event, int>> seen;
    host.locator.SetReferenceObserver([&seen](Event event, int references) { seen.emplace_back(event, references); });
    void* got = nullptr;
    Lookup(host, oru::IServiceLocator::IID, &got);  // an AddRef, then Lookup's Release
    host.locator.AddRef();
    host.locator.SetReferenceObserver({});
    // Takes the count from 1 to 0 unseen: the list below ends with the AddRef that came before the
    // removal.
    host.locator.Release();
    EXPECT_EQ(seen, (std::vector<std::pair<Event, int>>{{Event::AddRef, 1}, {Event::Release, 0}, {Event::AddRef, 1}}));
}

TEST(HostServiceLocator, FailsTheKthLookupOfAnyIdAndLaterOnes) {
    Host host;
    // Positions start at 1 and run across ids: the allocator is lookup 1 and served, the tracer is
    // 2 and the allocator again is 3, both failed.
    host.locator.FailLookupsFrom(2, kFailure);
    void* got = nullptr;
    EXPECT_EQ(Lookup(host, oru::IAllocator::IID, &got), 0);
    EXPECT_EQ(Lookup(host, oru::ITracer::IID, &got), kFailure);
    EXPECT_EQ(Lookup(host, oru::IAllocator::IID, &got), kFailure);
    EXPECT_EQ(got, nullptr);
    host.locator.ServeAll();
    EXPECT_EQ(Lookup(host, oru::ITracer::IID, &got), 0);
    const auto log = host.locator.LookupLog();
    // Failed lookups are logged too, in call order, so log[1] is the tracer lookup that failed
    // first.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].result, kFailure);
    EXPECT_TRUE(log[1].null_pointer);
}

TEST(HostServiceLocator, FailsOnlyTheKthLookup) {
    Host host;
    host.locator.FailOneLookup(2, kFailure);
    void* got = nullptr;
    EXPECT_EQ(Lookup(host, oru::ITracer::IID, &got), 0);
    EXPECT_EQ(Lookup(host, oru::IAllocator::IID, &got), kFailure);
    EXPECT_EQ(got, nullptr);
    // The same id that just failed is served at position 3, so the failure belongs to the position
    // and not to the id.
    EXPECT_EQ(Lookup(host, oru::IAllocator::IID, &got), 0);
    EXPECT_EQ(Lookup(host, oru::ITracer::IID, &got), 0);
}

TEST(HostServiceLocator, MissingServiceIsNotSupported) {
    // A null service counts as one the locator does not offer: the lookup answers NoInterface and
    // `out` is null afterwards.
    heurap::host::ServiceLocator locator(nullptr, nullptr);
    void* out = nullptr;
    EXPECT_EQ(locator.GetInterface(oru::IAllocator::IID, 0, &out), oru::result::NoInterface);
    EXPECT_EQ(locator.GetInterface(oru::ITracer::IID, 0, &out), oru::result::NoInterface);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
