// The module entry points as the static core has them: unload accounting,
// the factory object, unserved class ids, and the served class end to end.

#include <gtest/gtest.h>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/factory_object.h"
#include "oru/object/objptr.h"
#include "oru/result_codes.h"

namespace {

using heurap::host::Host;
namespace result = oru::result;

// The answer follows the factory's life: Ok before it exists, False while its count goes 1, 2, 1,
// and Ok again once the last Release returns 0.
TEST(ModuleEntry, UnloadIsAllowedExactlyWhileNoObjectLives) {
    Host host;
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
    oru::IObjectFactory* factory = nullptr;
    ASSERT_EQ(oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &factory), result::Ok);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(oruCanUnloadModule(), result::False);
    EXPECT_EQ(factory->AddRef(), 2) << "the caller holds the one reference";
    EXPECT_EQ(factory->Release(), 1);
    EXPECT_EQ(factory->Release(), 0);
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
}

// Both factories are alive when their addresses are compared; had the first been released earlier,
// the second could have reused its memory and the check would prove nothing.
TEST(ModuleEntry, EveryCallMakesANewFactoryThatHoldsNoHostService) {
    Host host;
    const auto before = host.Counts();
    oru::IObjectFactory* first = nullptr;
    oru::IObjectFactory* second = nullptr;
    ASSERT_EQ(oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &first), result::Ok);
    ASSERT_EQ(oruGetObjectFactory(nullptr, AntiPhishingFactoryClassId, &second), result::Ok)
        << "a null locator does not prevent success";
    EXPECT_NE(first, second);
    // Compared while both factories still live, so a host reference kept by either would show here
    // and not be hidden by a later Release.
    EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());
    EXPECT_EQ(host.locator.Lookups(), 0u);
    first->Release();
    // One factory is still alive, so the module must stay loaded until the second is released too.
    EXPECT_EQ(oruCanUnloadModule(), result::False);
    second->Release();
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
}

TEST(ModuleEntry, UnservedClassIdsGiveNotImplementedAndNull) {
    Host host;
    for (unsigned class_id : {0u, 1u, 0xbad1bad1u, 0xd0ffbc1fu, 0xf785f72cu, 0xffffffffu}) {
        // A non-null start value makes the null check below meaningful: the entry itself has to
        // clear the pointer when it refuses the class id.
        oru::IObjectFactory* factory = reinterpret_cast<oru::IObjectFactory*>(&host);
        EXPECT_EQ(oruGetObjectFactory(&host.locator, class_id, &factory), result::NotImplemented)
            << std::hex << class_id;
        EXPECT_EQ(factory, nullptr);
    }
    EXPECT_EQ(host.tracer.CallCount(), 0u) << "nothing is traced";
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
}

TEST(ModuleEntry, ANullOutPointerIsRefused) {
    Host host;
    EXPECT_EQ(oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, nullptr), result::InvalidArgument);
    // Class id 0 alone would give NotImplemented, so InvalidArgument here shows that the null
    // pointer takes precedence over the unserved id.
    EXPECT_EQ(oruGetObjectFactory(&host.locator, 0, nullptr), result::InvalidArgument);
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
}

TEST(ModuleEntry, TheFactoryObjectAnswersZeroAndObjectFactoryOnly) {
    oru::IObjectFactory* factory = nullptr;
    ASSERT_EQ(oruGetObjectFactory(nullptr, AntiPhishingFactoryClassId, &factory), result::Ok);
    // Each successful query adds a reference, which the Release in the loop gives back, leaving
    // only the caller's own for the final check.
    for (unsigned iid : {0u, oru::IObjectFactory::IID}) {
        void* out = nullptr;
        EXPECT_EQ(factory->QueryInterface(iid, &out), result::Ok);
        EXPECT_EQ(out, factory);
        factory->Release();
    }
    // Pointing the variable at itself gives it a non-null value without another object, so the
    // null seen below must have been written by the failed query.
    void* out = &out;
    EXPECT_EQ(factory->QueryInterface(IAntiPhishingServiceFactory::IID, &out), result::NoInterface);
    EXPECT_EQ(out, nullptr);
    // A result of 0 also proves that the refused query left no extra reference behind.
    EXPECT_EQ(factory->Release(), 0);
}

TEST(ModuleEntry, TheServedClassIsMadeAndUnmadeThroughTheFactory) {
    Host host;
    const auto before = host.Counts();
    oru::objptr_t<oru::IObjectFactory> factory;
    ASSERT_EQ(oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, factory.put()), result::Ok);

    oru::objptr_t<IAntiPhishingServiceFactory> service_factory;
    ASSERT_EQ(factory->CreateInstance(&host.locator, IAntiPhishingServiceFactory::IID, service_factory.put_void()),
              result::Ok);
    ASSERT_TRUE(service_factory);
    EXPECT_GE(host.allocator.LiveBlocks(), 1u) << "made in host memory";

    // An interface the class does not answer must clear the output. The object made for this
    // attempt must not survive either, or the final counts would differ.
    void* unanswered = &unanswered;
    EXPECT_EQ(factory->CreateInstance(&host.locator, 0x12345678u, &unanswered), result::NoInterface);
    EXPECT_EQ(unanswered, nullptr);

    // Both pointers are emptied by hand because their destructors would run only after the unload
    // and count checks below.
    service_factory.reset();
    factory.reset();
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
    EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());
}

// The entry's creation, over a class of its own.
struct IProbe : oru::IObject {
    static constexpr unsigned IID = 0x7e57c1a5u;

protected:
    // Protected and non-virtual, so code holding an IProbe pointer cannot delete through it and
    // has to end the object's life with Release.
    ~IProbe() = default;
};

class Probe : public IProbe, public oru::ObjectRootEx<oru::StandardServiceStrategy> {
public:
    using primary_interface = IProbe;
    explicit Probe(oru::IServiceLocator* locator) : oru::ObjectRootEx<oru::StandardServiceStrategy>(locator) {}
    // Neither hook does any work: construction reports 0 and release has nothing to give back, so
    // the test exercises only the creation path.
    int FinalConstruct() { return 0; }
    void FinalRelease() {}
};

TEST(ModuleEntry, CreateFactoryObjectMakesAWorkingFactoryForAnyClass) {
    Host host;
    oru::IObjectFactory* factory = nullptr;
    ASSERT_EQ(oru::detail::CreateFactoryObject<Probe>(&host.locator, &factory), result::Ok);
    void* out = nullptr;
    ASSERT_EQ(factory->CreateInstance(&host.locator, IProbe::IID, &out), result::Ok);
    // The factory's count reaches 0 while the probe is still held, so the False that follows comes
    // from the probe alone.
    EXPECT_EQ(factory->Release(), 0) << "the object outlives its factory";
    EXPECT_EQ(oruCanUnloadModule(), result::False);
    EXPECT_EQ(static_cast<IProbe*>(out)->Release(), 0);
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
    // The null output is refused here as well, not only in the exported entry.
    EXPECT_EQ(oru::detail::CreateFactoryObject<Probe>(&host.locator, nullptr), result::InvalidArgument);
}

}  // namespace
