// Construction failures seen by a host through the shared library: memory
// exhaustion while the module makes an object gives 0x80000041 and one error
// line built by the exception management, and leaves nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "host/heapfail/failing_malloc.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/result_codes.h"

namespace {

const std::string kExpectedLine = "Exception during object construction: std::bad_alloc";

class ConstructionFailure : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loader.Load(HEURAP_MODULE_PATH)) << loader.Error(); }

    void ExpectOneErrorLine() {
        const auto messages = host.tracer.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 300u);
        EXPECT_EQ(messages[0].text, kExpectedLine);
        EXPECT_TRUE(host.tracer.Faults().empty());
    }

    heurap::host::ModuleLoader loader;
    heurap::host::Host host;
};

TEST_F(ConstructionFailure, OperatorNewFailingInGetObjectFactory) {
    const heurap::host::HostCounts before = host.Counts();
    oru::IObjectFactory* factory = nullptr;
    int code;
    {
        // The factory object comes from the global heap: its operator new is
        // the first allocation of the call.
        heapfail::Window window(1);
        code = loader.GetObjectFactory()(&host.locator, AntiPhishingFactoryClassId, &factory);
    }
    EXPECT_EQ(code, oru::result::OutOfMemory);
    EXPECT_EQ(factory, nullptr);
    ExpectOneErrorLine();
    EXPECT_EQ(loader.CanUnloadModule()(), oru::result::Ok);
    EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());
}

TEST_F(ConstructionFailure, HostAllocateFailingInCreateInstance) {
    oru::IObjectFactory* factory = nullptr;
    ASSERT_EQ(loader.GetObjectFactory()(&host.locator, AntiPhishingFactoryClassId, &factory), oru::result::Ok);
    const heurap::host::HostCounts before = host.Counts();

    host.allocator.FailFrom(1);
    void* object = nullptr;
    const int code = factory->CreateInstance(&host.locator, IAntiPhishingServiceFactory::IID, &object);
    host.allocator.FailFrom(0);

    EXPECT_EQ(code, oru::result::OutOfMemory);
    EXPECT_EQ(object, nullptr);
    ExpectOneErrorLine();
    EXPECT_EQ(host.allocator.FailedAllocations(), 1u);
    EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());

    // Only the factory object is alive.
    EXPECT_EQ(loader.CanUnloadModule()(), oru::result::False);
    factory->Release();
    EXPECT_EQ(loader.CanUnloadModule()(), oru::result::Ok);
    EXPECT_EQ(host.allocator.LiveBlocks(), 0u);
}

}  // namespace
