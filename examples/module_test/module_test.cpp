// A module's test written against the installed host library: the module is
// loaded with ModuleLoader, served by a heurap::host::Host (a counting
// allocator, the strict tracer and a locator that serves both), and the test
// asserts on what the tracer recorded and on the host's counts afterwards.
#include <gtest/gtest.h>

#include <cstddef>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "oru/result_codes.h"

namespace {

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loader.Load(HEURAP_MODULE_FILE)) << loader.Error(); }

    // The service factory, through the module's object factory.
    IAntiPhishingServiceFactory* ServiceFactory() {
        oru::IObjectFactory* factory = nullptr;
        EXPECT_EQ(loader.GetObjectFactory()(&host.locator, AntiPhishingFactoryClassId, &factory), oru::result::Ok);
        if (factory == nullptr) return nullptr;
        void* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(&host.locator, IAntiPhishingServiceFactory::IID, &object), oru::result::Ok);
        factory->Release();
        return static_cast<IAntiPhishingServiceFactory*>(object);
    }

    heurap::host::ModuleLoader loader;
    heurap::host::Host host;
};

TEST_F(ModuleTest, CreatingTheServiceWritesTwoLinesAndReleasesEverything) {
    const heurap::host::HostCounts before = host.Counts();
    IAntiPhishingServiceFactory* factory = ServiceFactory();
    ASSERT_NE(factory, nullptr);
    IAntiPhishingService* service = nullptr;
    ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, &service), oru::result::Ok);
    service->Release();
    factory->Release();

    // The strict tracer checked every buffer and kept every finished line.
    EXPECT_TRUE(host.tracer.Faults().empty());
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, 700u);
    EXPECT_EQ(messages[1].level, 600u);
    EXPECT_EQ(messages[0].text.rfind("anti_phishing_service\t", 0), 0u) << messages[0].text;

    EXPECT_EQ(host.Counts(), before) << heurap::host::Describe(host.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

TEST_F(ModuleTest, AHostThatDeclinesDebugLinesGetsNoSessionLine) {
    host.tracer.SetMaxLevel(oru::ITracer::Info);
    IAntiPhishingServiceFactory* factory = ServiceFactory();
    ASSERT_NE(factory, nullptr);
    IAntiPhishingService* service = nullptr;
    ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, &service), oru::result::Ok);
    IHttpSessionFactory* sessions = nullptr;
    ASSERT_EQ(service->GetHttpSessionFactory(&sessions), oru::result::Ok);
    IHttpSession* session = nullptr;
    ASSERT_EQ(sessions->CreateSession(AnalysisOptions{}, "http://example.test/", HttpSessionParams{}, &session),
              oru::result::Ok);
    const std::size_t lines = host.tracer.MessageCount();
    Verdict verdict{};
    EXPECT_EQ(session->GetVerdict(verdict), oru::result::Ok);
    EXPECT_EQ(host.tracer.MessageCount(), lines) << "the level-800 line reached the host";
    EXPECT_EQ(host.tracer.OpenMessages(), 0u);

    session->Release();
    sessions->Release();
    service->Release();
    factory->Release();
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

}  // namespace
