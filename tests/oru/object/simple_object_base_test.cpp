// oru::SimpleObjectBase: one count for several interface sub-objects, the
// shared interface lookup, and the order in which an object is unmade.

#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "oru/object/non_copyable.h"
#include "oru/object/simple_object_base.h"
#include "oru/result_codes.h"
#include "tests/support/live_objects.h"

namespace {

using heurap::host::Host;
namespace result = oru::result;

using test_support::LiveObjects;

// Checks an object with three interface bases: all of them share one reference count, any of them
// gives the same lookup answers, and its parts are unmade in a fixed order. A new object counts
// zero references, so each one is given an AddRef before its first Release, and the last Release
// destroys it. Probe, a field of Triple, writes the live count and the locator's reference count
// into Seen while it is destroyed. Seen and Host stay outside the object and must outlive it. The
// fixture supplies one object holding one reference and has no TearDown, so each fixture test
// releases it itself.
#define DECLARE_TEST_INTERFACE(Name, Id)    \
    struct Name : oru::IObject {            \
        static constexpr unsigned IID = Id; \
        virtual unsigned Which() = 0;       \
                                            \
    protected:                              \
        ~Name() = default;                  \
    }

// The ids must differ from each other because lookups choose by id, and from 0x44440004, which a
// test below uses as an id nobody answers. The macro's protected destructor stops a delete through
// an interface pointer.
DECLARE_TEST_INTERFACE(IFirst, 0x11110001u);
DECLARE_TEST_INTERFACE(ISecond, 0x22220002u);
DECLARE_TEST_INTERFACE(IThird, 0x33330003u);

// What the object's own field sees when it is destroyed.
struct Seen {
    // A count cannot be -1, so a test in which ~Probe never ran fails instead of passing on a
    // leftover 0.
    int live = -1;
    int locator_references = -1;
};

class Probe {
public:
    Probe(Seen* seen, Host* host) : m_seen(seen), m_host(host) {}
    // Members are destroyed before base classes, so this runs while the SimpleObjectBase part of
    // Triple, with its strategy, is still whole. Both readings depend on that.
    ~Probe() {
        m_seen->live = LiveObjects();
        m_seen->locator_references = m_host->locator.References();
    }

private:
    Seen* m_seen;
    Host* m_host;
};

class Triple : public oru::SimpleObjectBase<oru::StandardServiceStrategy, IFirst, ISecond, IThird>,
               private oru::NonCopyable {
public:
    Triple(oru::IServiceLocator* locator, Seen* seen, Host* host)
        : oru::SimpleObjectBase<oru::StandardServiceStrategy, IFirst, ISecond, IThird>(locator), m_probe(seen, host) {}

    // One override answers all three interfaces; the test tells them apart
    // by the sub-object they are called through.
    unsigned Which() override { return 0; }

private:
    // Being private, it rules out both a Triple on the stack and a delete from a test. The base's
    // destructor is virtual, so the last Release can still reach this one.
    ~Triple() override = default;
    Probe m_probe;
};

class SimpleObjectBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both baselines are taken before the object exists, so being equal to them after the last
        // Release means that nothing was left behind.
        live_before = LiveObjects();
        counts_before = host.Counts();
        object = new Triple(&host.locator, &seen, &host);
        object->AddRef();  // the creator's first reference
    }

    Host host;
    Seen seen;
    Triple* object = nullptr;
    int live_before = 0;
    heurap::host::HostCounts counts_before;
};

TEST_F(SimpleObjectBaseTest, StartsAtZeroAndKeepsTheLocatorsServices) {
    auto* fresh = new Triple(&host.locator, &seen, &host);
    EXPECT_EQ(fresh->RefCountForTesting(), 0);
    EXPECT_EQ(LiveObjects(), live_before + 2);
    // Two objects are alive, the fixture's and this one, and each has its own strategy, so every
    // service is held twice.
    EXPECT_EQ(host.allocator.References(), 2);
    EXPECT_EQ(host.tracer.References(), 2);
    EXPECT_EQ(host.locator.References(), 2);
    EXPECT_EQ(object->m_pAllocator, &host.allocator);
    EXPECT_EQ(object->m_pTracer, static_cast<oru::ITracer*>(&host.tracer));
    EXPECT_EQ(object->m_pServiceLocator, &host.locator);
    // The count has to go up to 1 first, so that the Release below brings it to 0 and destroys the
    // object.
    fresh->AddRef();
    EXPECT_EQ(fresh->Release(), 0);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(host.Counts(), counts_before) << heurap::host::Describe(host.Counts());
}

TEST_F(SimpleObjectBaseTest, EverySubObjectAnswersEveryListedIdWithTheSamePointers) {
    IFirst* first = object;
    ISecond* second = object;
    IThird* third = object;
    // If the sub-objects shared an address, the pointer comparisons below could not tell one
    // interface from another.
    ASSERT_NE(static_cast<void*>(first), static_cast<void*>(second));
    oru::IObject* through[] = {first, second, third};
    for (oru::IObject* sub : through) {
        // Id 0 is answered with the IFirst pointer whichever sub-object is asked. Two interface
        // pointers can therefore be tested for belonging to one object by asking both for 0 and
        // comparing.
        struct Expectation {
            unsigned iid;
            void* pointer;
        } expected[] = {{0, first}, {IFirst::IID, first}, {ISecond::IID, second}, {IThird::IID, third}};
        for (const Expectation& e : expected) {
            // Starts as null for each lookup, so a pointer left from the previous one cannot pass
            // as an answer.
            void* out = nullptr;
            EXPECT_EQ(sub->QueryInterface(e.iid, &out), result::Ok) << std::hex << e.iid;
            EXPECT_EQ(out, e.pointer) << std::hex << e.iid;
        }
    }
    EXPECT_EQ(object->RefCountForTesting(), 1 + 3 * 4) << "each answer added one reference";
    // Three sub-objects times four ids made 12 references on top of the first, 13 in all. The
    // releases go round the sub-objects, four through each, and need not match the one that gave
    // the reference.
    for (int i = 0; i < 3 * 4; ++i) through[i % 3]->Release();
    EXPECT_EQ(object->RefCountForTesting(), 1);
    object->Release();
}

TEST_F(SimpleObjectBaseTest, AnUnansweredIdLeavesOutAsItWas) {
    // Neither null nor one of the object's interfaces, so clearing the pointer and answering it
    // would both show.
    void* const sentinel = &seen;
    void* out = sentinel;
    ISecond* second = object;
    EXPECT_EQ(second->QueryInterface(0x44440004u, &out), result::NoInterface);
    EXPECT_EQ(out, sentinel) << "oru::SimpleObjectBase leaves *out untouched";
    // A null out pointer is refused even for an id that is listed, and no reference is taken: the
    // count below is still 1.
    EXPECT_EQ(second->QueryInterface(IFirst::IID, nullptr), result::InvalidArgument);
    EXPECT_EQ(object->RefCountForTesting(), 1);
    object->Release();
}

TEST_F(SimpleObjectBaseTest, AddRefAndReleaseThroughDifferentSubObjectsBalance) {
    IFirst* first = object;
    ISecond* second = object;
    IThird* third = object;
    EXPECT_EQ(second->AddRef(), 2);
    EXPECT_EQ(third->AddRef(), 3);
    EXPECT_EQ(first->Release(), 2);
    EXPECT_EQ(second->Release(), 1);
    EXPECT_EQ(LiveObjects(), live_before + 1);
    // After this line first, second, third and object all dangle, so only the live count may be
    // looked at.
    EXPECT_EQ(third->Release(), 0) << "the last Release, through any sub-object, unmakes the object";
    EXPECT_EQ(LiveObjects(), live_before);
}

TEST_F(SimpleObjectBaseTest, OwnFieldsGoFirstThenTheLiveCountThenTheStrategy) {
    object->Release();
    EXPECT_EQ(seen.live, live_before + 1) << "own fields are destroyed while the object still counts";
    EXPECT_EQ(seen.locator_references, 1) << "and while the strategy still holds its services";
    EXPECT_EQ(LiveObjects(), live_before);
    EXPECT_EQ(host.Counts(), counts_before) << heurap::host::Describe(host.Counts());
}

TEST(SimpleObjectBase, AStrategyThatCannotBeBuiltLeavesNothing) {
    Host host;
    host.locator.SetAnswer(oru::ITracer::IID, heurap::host::LookupAnswer::Fail, static_cast<int>(0x80010009u));
    const int live_before = LiveObjects();
    const auto counts_before = host.Counts();
    Seen seen;
    // The tracer lookup throws inside the base constructor, before m_probe is built, so ~Probe
    // does not run. The new expression frees the memory, and the allocator reference already taken
    // must be given back for the counts to match.
    EXPECT_ANY_THROW(new Triple(&host.locator, &seen, &host));
    EXPECT_EQ(LiveObjects(), live_before);
    EXPECT_EQ(host.Counts(), counts_before) << heurap::host::Describe(host.Counts());
}

TEST(SimpleObjectBase, TheInterfaceTablesComeFirstInListOrder) {
    Host host;
    Seen seen;
    auto* object = new Triple(&host.locator, &seen, &host);
    object->AddRef();
    // Offsets are measured from the base that carries both the interfaces and the strategy. With
    // 8-byte pointers they are 0, 8 and 16 for the interfaces and 24 for m_pAllocator, the
    // strategy's first field.
    const char* base = reinterpret_cast<const char*>(
        static_cast<
            oru::detail::ObjectBaseImpl<oru::StandardServiceStrategy, oru::mpl_v2::mpl_list<IFirst, ISecond, IThird>>*>(
            object));
    EXPECT_EQ(reinterpret_cast<const char*>(static_cast<IFirst*>(object)) - base, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(static_cast<ISecond*>(object)) - base,
              static_cast<std::ptrdiff_t>(sizeof(void*)));
    EXPECT_EQ(reinterpret_cast<const char*>(static_cast<IThird*>(object)) - base,
              static_cast<std::ptrdiff_t>(2 * sizeof(void*)));
    EXPECT_EQ(reinterpret_cast<const char*>(&object->m_pAllocator) - base,
              static_cast<std::ptrdiff_t>(3 * sizeof(void*)));
    object->Release();
}

TEST(SimpleObjectBase, TheLiveCountFallsBeforeTheStrategyIsReleased) {
    // The live count at every Release the object makes on the host's locator.
    Host host;
    int live_at_release = -1;
    host.locator.SetReferenceObserver([&live_at_release](heurap::host::ObjectEvent event, int) {
        // Each Release overwrites the value, so the last one on the locator counts. The strategy
        // gives up the locator before the tracer and the allocator, so a count that has fallen by
        // then fell before any service was released.
        if (event == heurap::host::ObjectEvent::Release) live_at_release = LiveObjects();
    });
    Seen seen;
    const int live_before = LiveObjects();
    auto* object = new Triple(&host.locator, &seen, &host);
    object->AddRef();
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(seen.live, live_before + 1);
    EXPECT_EQ(live_at_release, live_before) << "the strategy goes after the live count fell";
    EXPECT_EQ(host.locator.References(), 0);
}

}  // namespace
