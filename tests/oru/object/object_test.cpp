// oru::Object over both policies, and oru::GenericObjectFactory::CreateInstance
// with its failures, against the host double.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/object/generic_object_factory.h"
#include "oru/object/object.h"
#include "oru/object/service_strategy.h"
#include "oru/result_codes.h"
#include "tests/support/live_objects.h"

namespace {

using heurap::host::Allocator;
using heurap::host::Host;
using heurap::host::LookupAnswer;
using heurap::host::ServiceLocator;
namespace result = oru::result;

using test_support::LiveObjects;

struct IWidget : oru::IObject {
    static constexpr unsigned IID = 0x57d9e7a1u;
    virtual int Value() = 0;

protected:
    // Protected and not virtual: nobody can delete a widget through its interface pointer. Its
    // life ends through Release(), which knows the full type and the memory it came from.
    ~IWidget() = default;
};

// What a Widget did, and how the next one is to behave.
struct WidgetLog {
    // The members down to final_construct_throws are set by a test before creation; those after
    // them are written by the widget. The -1 defaults mean "not recorded" and cannot be mistaken
    // for a real count.
    enum class Throw { Nothing, RuntimeError, PositiveResultCode, Int };
    Throw constructor_throws = Throw::Nothing;
    int final_construct_result = 0;
    bool final_construct_throws = false;

    int constructed = 0;
    int destroyed = 0;
    int final_constructs = 0;
    int final_releases = 0;
    int live_at_destruction = -1;
    int allocator_refs_at_final_release = -1;
};
// Global because the factory builds the widget and the test gets no chance to pass anything to it.
// Assigning a fresh WidgetLog resets settings and results together.
WidgetLog g_log;
Host* g_host = nullptr;

class Widget : public IWidget, public oru::ObjectRootEx<oru::StandardServiceStrategy> {
public:
    using primary_interface = IWidget;

    // The base class receives the locator before this body runs, so a throw from the switch
    // happens with the strategy already built. The references it holds must then be given back by
    // the base destructor alone, since ~Widget does not run for an unfinished object.
    explicit Widget(oru::IServiceLocator* locator) : oru::ObjectRootEx<oru::StandardServiceStrategy>(locator) {
        switch (g_log.constructor_throws) {
            case WidgetLog::Throw::Nothing:
                break;
            case WidgetLog::Throw::RuntimeError:
                throw std::runtime_error("widget refused");
            case WidgetLog::Throw::PositiveResultCode:
                throw oru::ResultCodeException("widget", 1, result::False);
            case WidgetLog::Throw::Int:
                throw 7;
        }
        // Counted last, so a constructor that throws is missing from both constructed and
        // destroyed and the two stay equal.
        ++g_log.constructed;
    }
    ~Widget() {
        ++g_log.destroyed;
        g_log.live_at_destruction = LiveObjects();
    }

    int FinalConstruct() {
        // Counted before the possible throw: an attempt that fails still counts, and the fixture
        // expects one FinalRelease for it.
        ++g_log.final_constructs;
        if (g_log.final_construct_throws) throw std::logic_error("second step failed");
        return g_log.final_construct_result;
    }
    void FinalRelease() {
        ++g_log.final_releases;
        // Reads the host while the widget is still whole, so the strategy's allocator reference is
        // included in the number.
        if (g_host) g_log.allocator_refs_at_final_release = g_host->allocator.References();
    }

    int Value() override { return 42; }
};

using WidgetObject = oru::Object<Widget, oru::LocatorObjectFactory>;
using WidgetFactory = oru::Object<oru::GenericObjectFactory<Widget, WidgetObject>, oru::SimpleObjectFactory>;

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log = WidgetLog();
        g_host = &host;
        // The factory is itself an oru::Object and adds to the live count. It has to exist before
        // the baselines are taken, or every later comparison would be off by one.
        factory = new WidgetFactory();
        live_before = LiveObjects();
        counts_before = host.Counts();
    }
    void TearDown() override {
        factory->Release();
        // The host is a member of the fixture and is destroyed after TearDown, so the global
        // pointer is cleared here to keep it from dangling between tests.
        g_host = nullptr;
    }

    // After a failed or finished creation: nothing of the widget is left.
    void ExpectNothingLeft() {
        EXPECT_EQ(LiveObjects(), live_before);
        EXPECT_EQ(host.Counts(), counts_before) << heurap::host::Describe(host.Counts());
        // Holds for objects that reached FinalConstruct, whether it succeeded or not. An object
        // given up before that step has a FinalRelease without a FinalConstruct, so such a test
        // must compare the counts itself.
        EXPECT_EQ(g_log.final_releases, g_log.final_constructs) << "FinalRelease once for every built object";
        EXPECT_EQ(g_log.destroyed, g_log.constructed);
    }

    Host host;
    WidgetFactory* factory = nullptr;
    int live_before = 0;
    heurap::host::HostCounts counts_before;
};

TEST_F(ObjectTest, CreateInstanceHandsOutOneReferenceAndReleaseToZeroUnmakesEverything) {
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), result::Ok);
    IWidget* widget = static_cast<IWidget*>(out);
    EXPECT_EQ(widget->Value(), 42);
    EXPECT_EQ(LiveObjects(), live_before + 1);
    EXPECT_EQ(g_log.final_constructs, 1);
    // One block of exactly the object's size: the widget and its reference count share a single
    // allocation, with no extra bookkeeping block from the host.
    EXPECT_EQ(host.allocator.LiveBlocks(), 1u);
    EXPECT_EQ(host.allocator.LiveBytes(), sizeof(WidgetObject)) << "the object lives in host memory";
    EXPECT_EQ(host.allocator.References(), 1) << "only the strategy keeps the allocator";
    EXPECT_EQ(host.tracer.References(), 1);
    EXPECT_EQ(host.locator.References(), 1);

    // Creation hands out a count of 1, so the sequence is 2, 1, 0, and the object is unmade inside
    // the last call. The widget pointer must not be used after it.
    EXPECT_EQ(widget->AddRef(), 2);
    EXPECT_EQ(widget->Release(), 1);
    EXPECT_EQ(widget->Release(), 0);
    EXPECT_EQ(g_log.final_releases, 1);
    EXPECT_EQ(g_log.destroyed, 1);
    // During FinalRelease there are two allocator references: the one of the strategy, which dies
    // with the object, and one taken for the time of the release, which is needed to free the
    // block afterwards.
    EXPECT_EQ(g_log.allocator_refs_at_final_release, 2) << "an extra reference outlives the strategy's";
    EXPECT_EQ(g_log.live_at_destruction, live_before + 1) << "the live count falls after T is destroyed";
    ExpectNothingLeft();
}

TEST_F(ObjectTest, QueryInterfaceAnswersZeroAndItsInterfaceAndNullsOutOtherwise) {
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&host.locator, 0, &out), result::Ok) << "id 0 is answered too";
    IWidget* widget = static_cast<IWidget*>(out);

    void* again = nullptr;
    EXPECT_EQ(widget->QueryInterface(0, &again), result::Ok);
    EXPECT_EQ(again, widget);
    EXPECT_EQ(widget->QueryInterface(IWidget::IID, &again), result::Ok);
    EXPECT_EQ(again, widget);
    // One reference from creation and two from the queries make 3, so this Release returns 2. The
    // next one leaves 1 for the checks below.
    EXPECT_EQ(widget->Release(), 2) << "each answer added one reference";
    widget->Release();

    // Starts out non-null, so finding null afterwards proves that the failed query wrote it.
    void* unanswered = &again;
    EXPECT_EQ(widget->QueryInterface(oru::IObjectFactory::IID, &unanswered), result::NoInterface);
    EXPECT_EQ(unanswered, nullptr) << "oru::Object stores null for an unanswered id";
    // A refused query adds no reference either, which the final Release to 0 confirms.
    EXPECT_EQ(widget->QueryInterface(IWidget::IID, nullptr), result::InvalidArgument);

    EXPECT_EQ(widget->Release(), 0);
    ExpectNothingLeft();
}

TEST_F(ObjectTest, AnUnansweredIdGivesNoInterfaceNullAndNoObject) {
    // The variable holds its own address as a non-null marker. If it is unchanged after a call,
    // nothing was written; here it has to become null, because the object's own QueryInterface
    // stores that.
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(&host.locator, 0x0badf00du, &out), result::NoInterface);
    EXPECT_EQ(out, nullptr);
    // The id is asked only of a finished object, so the widget is fully built first and then
    // unmade on the normal path, FinalRelease included.
    EXPECT_EQ(g_log.constructed, 1);
    EXPECT_EQ(g_log.final_releases, 1);
    ExpectNothingLeft();
}

TEST_F(ObjectTest, NullArgumentsAreRefusedWithoutAnyCall) {
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, nullptr), result::InvalidArgument);
    EXPECT_EQ(factory->CreateInstance(nullptr, IWidget::IID, &out), result::InvalidArgument);
    EXPECT_EQ(out, &out) << "*out is not written";
    // No lookup at all shows that the arguments are checked before the locator is touched.
    EXPECT_EQ(host.locator.Lookups(), 0u);
    EXPECT_EQ(g_log.constructed, 0);
    ExpectNothingLeft();
}

TEST_F(ObjectTest, ALocatorWithoutAllocatorFailsBeforeAnyAllocation) {
    constexpr int kHostFailure = static_cast<int>(0x80010005u);
    host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::Fail, kHostFailure);
    void* out = &out;
    // The host's own code comes back unchanged. As this failure comes before construction, it is
    // neither traced nor written to out, unlike an unanswered id, which nulls it.
    EXPECT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), kHostFailure);
    EXPECT_EQ(out, &out);

    host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::SucceedWithNull);
    EXPECT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), result::Unexpected)
        << "success without an allocator is not success";
    EXPECT_EQ(host.allocator.AllocateCalls(), 0u);
    EXPECT_EQ(host.tracer.MessageCount(), 0u);
    ExpectNothingLeft();
}

// arrange is a plain function pointer, which only lambdas without captures convert to. A case
// therefore sets things up through the Host it is given and the global g_log.
struct FailureCase {
    const char* name;
    void (*arrange)(Host&);
    int expected;
    bool traced;  // one line at level 300 behind the construction prefix
};

TEST_F(ObjectTest, ConstructionFailuresAreConvertedAndLeaveNothingBehind) {
    constexpr int kTracerFailure = static_cast<int>(0x80010007u);
    // Exceptions are converted and, where a tracer can be had, described in one line. A failing
    // code returned by FinalConstruct passes through unchanged and untraced, as no exception is
    // involved. An exception carrying the positive code False must not look like success, so it
    // becomes Unexpected.
    const FailureCase cases[] = {
        {"allocation fails", [](Host& h) { h.allocator.FailFrom(1); }, result::OutOfMemory, true},
        {"constructor throws a standard exception",
         [](Host&) { g_log.constructor_throws = WidgetLog::Throw::RuntimeError; }, result::UnknownException, true},
        // Not an exception class: converted, but there is nothing to describe.
        {"constructor throws something else", [](Host&) { g_log.constructor_throws = WidgetLog::Throw::Int; },
         result::UnknownException, false},
        {"conversion yields no failure", [](Host&) { g_log.constructor_throws = WidgetLog::Throw::PositiveResultCode; },
         result::Unexpected, true},
        // The strategy's tracer lookup fails; so does the one of the
        // conversion, which then traces nothing.
        {"strategy lookup fails",
         [](Host& h) { h.locator.SetAnswer(oru::ITracer::IID, LookupAnswer::Fail, kTracerFailure); }, kTracerFailure,
         false},
        {"FinalConstruct fails", [](Host&) { g_log.final_construct_result = result::NotSupported; },
         result::NotSupported, false},
        {"FinalConstruct throws", [](Host&) { g_log.final_construct_throws = true; }, result::UnknownException, true},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Everything a former case may have changed is reset before arrange runs, since each case
        // sets only its own failure. Clearing the tracer's records also makes the count of one
        // message below belong to this case alone.
        g_log = WidgetLog();
        host.allocator.FailFrom(0);
        host.locator.ServeAll();
        host.tracer.ClearRecords();
        c.arrange(host);

        void* out = &out;
        EXPECT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), c.expected);
        EXPECT_EQ(out, &out) << "*out is not written";
        const auto messages = host.tracer.Messages();
        if (c.traced) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].level, 300u);
            // Searching backwards from position 0 can match only at the very start, so a result of
            // 0 means that the text begins with the prefix.
            EXPECT_EQ(messages[0].text.rfind("Exception during object construction: ", 0), 0u) << messages[0].text;
        } else {
            EXPECT_TRUE(messages.empty());
        }
        // Checked inside the loop so that a leak is reported under the case that caused it.
        ExpectNothingLeft();
    }
}

TEST_F(ObjectTest, AFinalConstructResultThatIsNoFailureIsSuccess) {
    // False is a positive code, not a failure. CreateInstance answers Ok and does not pass the
    // value on, so callers cannot see what FinalConstruct returned.
    g_log.final_construct_result = result::False;
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), result::Ok);
    static_cast<IWidget*>(out)->Release();
    ExpectNothingLeft();
}

// oru::Object<T, oru::SimpleObjectFactory>: made with new, count 1.

struct IGadget : oru::IObject {
    static constexpr unsigned IID = 0x6a0d9e02u;
    virtual int Sum() = 0;

protected:
    ~IGadget() = default;
};

class Gadget : public IGadget {
public:
    using primary_interface = IGadget;
    // The counter is passed as a pointer because the test has to read it after the gadget is gone.
    Gadget(int a, std::string b, int* destroyed) : m_a(a), m_b(std::move(b)), m_destroyed(destroyed) {}
    ~Gadget() { ++*m_destroyed; }
    int Sum() override { return m_a + static_cast<int>(m_b.size()); }

private:
    int m_a;
    std::string m_b;
    int* m_destroyed;
};

TEST(SimpleObjectFactoryObject, StartsAtOneWithForwardedArgumentsAndDiesAtZero) {
    const int live_before = LiveObjects();
    int destroyed = 0;
    auto* gadget = new oru::Object<Gadget, oru::SimpleObjectFactory>(40, std::string("ab"), &destroyed);
    // 40 plus the length of "ab" gives 42, which needs both the number and the string to have
    // arrived through the forwarding constructor.
    EXPECT_EQ(gadget->Sum(), 42);
    // The creator already owns one reference after new and needs no AddRef; a single Release is
    // enough to destroy the object.
    EXPECT_EQ(gadget->RefCountForTesting(), 1);
    EXPECT_EQ(LiveObjects(), live_before + 1);

    IGadget* as_interface = gadget;
    EXPECT_EQ(as_interface->AddRef(), 2);
    EXPECT_EQ(as_interface->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(as_interface->Release(), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(LiveObjects(), live_before);
}

TEST(SimpleObjectFactoryObject, AThrowingConstructorLeavesTheLiveCountAlone) {
    struct Throwing : IGadget {
        using primary_interface = IGadget;
        // Throws before the surrounding oru::Object is complete. Its destructor will not run then,
        // so a live count raised too early would never come down again.
        Throwing() { throw std::runtime_error("no"); }
        int Sum() override { return 0; }
    };
    const int live_before = LiveObjects();
    using ThrowingObject = oru::Object<Throwing, oru::SimpleObjectFactory>;
    EXPECT_THROW(new ThrowingObject(), std::runtime_error);
    EXPECT_EQ(LiveObjects(), live_before);
}

// The order in which an object made by the factory is unmade, seen by a host
// whose allocator and locator log every Release and Free they get with the live
// count. The allocator is served; the tracer lookup succeeds without a tracer.

std::vector<std::string> g_events;
// The live count is stored with each entry at the moment of the event, which makes the point where
// it falls visible between two entries.
void Log(const std::string& what) { g_events.push_back(what + " live=" + std::to_string(LiveObjects())); }

struct LoggedHost {
    LoggedHost() {
        // With a successful but empty tracer lookup the object can be built and no tracer calls
        // mix into the recorded order.
        locator.SetAnswer(oru::ITracer::IID, LookupAnswer::SucceedWithNull);
        allocator.SetReferenceObserver([](heurap::host::ObjectEvent event, int references) {
            if (event == heurap::host::ObjectEvent::Release) Log("allocator Release to " + std::to_string(references));
            if (event == heurap::host::ObjectEvent::Free) Log("Free");
        });
        locator.SetReferenceObserver([](heurap::host::ObjectEvent event, int) {
            if (event == heurap::host::ObjectEvent::Release) Log("locator Release");
        });
    }
    Allocator allocator;
    // Declared after the allocator because it is given the allocator's address; members are
    // destroyed in reverse order, so the locator goes first.
    ServiceLocator locator{&allocator, nullptr};
};

class Logged : public IWidget, public oru::ObjectRootEx<oru::StandardServiceStrategy> {
public:
    using primary_interface = IWidget;
    explicit Logged(oru::IServiceLocator* locator) : oru::ObjectRootEx<oru::StandardServiceStrategy>(locator) {}
    // The derived destructor body runs before the base class lets go of the host services, so this
    // entry has to come ahead of their Release entries.
    ~Logged() { Log("~T"); }
    int FinalConstruct() { return 0; }
    void FinalRelease() { Log("FinalRelease"); }
    int Value() override { return 0; }
};

TEST(LocatorObjectRelease, FinalReleaseThenTThenTheLiveCountThenFreeThroughTheKeptAllocator) {
    using LoggedObject = oru::Object<Logged, oru::LocatorObjectFactory>;
    auto* factory = new oru::Object<oru::GenericObjectFactory<Logged, LoggedObject>, oru::SimpleObjectFactory>();
    LoggedHost host;
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), result::Ok);
    // The factory is released before the live count is read, so the count expected to fall by one
    // during the release is that of the logged object alone.
    factory->Release();
    const int live = LiveObjects();
    const std::string during = " live=" + std::to_string(live);
    const std::string after = " live=" + std::to_string(live - 1);
    // Drops the entries of the creation and its lookups, so that the list holds nothing but the
    // final Release.
    g_events.clear();
    EXPECT_EQ(static_cast<IWidget*>(out)->Release(), 0);
    // The block is freed only after the object and its strategy are gone, so the allocator pointer
    // used for it cannot come from the object. The reference kept aside holds the allocator until
    // Free has returned and is dropped last.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "FinalRelease" + during,
                            "~T" + during,
                            "locator Release" + during,
                            "allocator Release to 1" + during,  // the strategy's; the kept one remains
                            "Free" + after,
                            "allocator Release to 0" + after,
                        }));
    EXPECT_EQ(host.locator.References(), 0);
    EXPECT_EQ(host.allocator.References(), 0);
}

TEST_F(ObjectTest, AnObjectWhoseOwnLookupGivesNoAllocatorIsUnmadeThroughTheFirst) {
    // The factory's lookup is served, the object's strategy gets success and null.
    host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::SucceedWithNull, 0, 1);
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), result::Unexpected);
    EXPECT_EQ(out, &out);
    EXPECT_EQ(g_log.constructed, 1);
    // Creation stops between the constructor and FinalConstruct, yet the unmaking still calls
    // FinalRelease. A FinalRelease must therefore cope with an object whose second step never ran.
    EXPECT_EQ(g_log.final_constructs, 0);
    EXPECT_EQ(g_log.final_releases, 1);
    EXPECT_EQ(g_log.destroyed, 1);
    EXPECT_EQ(host.allocator.LiveBlocks(), 0u) << "the block went back to the allocator that gave it";
    EXPECT_EQ(LiveObjects(), live_before);
    EXPECT_EQ(host.Counts(), counts_before) << heurap::host::Describe(host.Counts());
}

TEST(LocatorObjectRelease, APointerLeftWithAFailedAllocatorLookupIsReleased) {
    // A host that breaks its contract: a failure, with the allocator all the same.
    LoggedHost host;
    host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::FailWithService, static_cast<int>(0x80010013u));
    auto* factory = new oru::Object<oru::GenericObjectFactory<Logged, oru::Object<Logged, oru::LocatorObjectFactory>>,
                                    oru::SimpleObjectFactory>();
    void* out = &out;
    EXPECT_EQ(factory->CreateInstance(&host.locator, IWidget::IID, &out), static_cast<int>(0x80010013u));
    EXPECT_EQ(out, &out);
    // The failing code is returned, but the pointer that came with it carries a reference.
    // Ignoring it because of the code would leave this count at 1.
    EXPECT_EQ(host.allocator.References(), 0);
    factory->Release();
}

}  // namespace
