// Every interface id and the class id the module's headers declare equal the
// published numbers, written here as literals, and the loaded module answers
// those literals: a typo in one id (which every other test would share
// through the header) fails here.
#include <gtest/gtest.h>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iobject.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/itracer.h"

namespace {

// Pairs each id constant from the headers with the same number typed out by hand, so the two sides
// have independent sources. The first test walks a table of these pairs and compares them inside
// the test binary. The second loads the shared library and passes bare literals to its entry and
// to the factory it returns, which also covers the numbers compiled into the library.
struct Id {
    const char* name;
    unsigned declared;
    unsigned contract;
};

TEST(InterfaceIds, EveryDeclaredIdIsTheContractsNumber) {
    const Id ids[] = {
        {"IObject", oru::IObject::IID, 0x00000000u},
        {"IObjectFactory", oru::IObjectFactory::IID, 0x80077a33u},
        {"IServiceLocator", oru::IServiceLocator::IID, 0x84b5bc07u},
        {"ITracer", oru::ITracer::IID, 0x6ef3329bu},
        {"IAllocator", oru::IAllocator::IID, 0x9cca5603u},
        {"ITraceLevelQuery", ITraceLevelQuery::IID, 0xfa0ce748u},
        {"IAntiPhishingServiceFactory", IAntiPhishingServiceFactory::IID, 0xf785f72cu},
        {"IAntiPhishingService", IAntiPhishingService::IID, 0x6906d2f3u},
        {"IHttpSessionFactory", IHttpSessionFactory::IID, 0x6c5e6d58u},
        {"IMailSessionFactory", IMailSessionFactory::IID, 0x85a13322u},
        {"IHttpSession", IHttpSession::IID, 0xae565ba6u},
        {"IMailSession", IMailSession::IID, 0x681d3c0au},
        {"AntiPhishingFactory class", AntiPhishingFactoryClassId, 0xd0ffbc1eu},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong id by name.
    for (const Id& id : ids) EXPECT_EQ(id.declared, id.contract) << id.name;
}

TEST(InterfaceIds, TheLoadedModuleAnswersTheLiteralIds) {
    heurap::host::Host host;
    heurap::host::ModuleLoader loader;
    ASSERT_TRUE(loader.Load(HEURAP_MODULE_PATH)) << loader.Error();
    oru::IObjectFactory* factory = nullptr;
    // The class id and the expected 0 are literals on purpose: using the header constants would
    // let a wrong number agree with itself.
    ASSERT_EQ(loader.GetObjectFactory()(&host.locator, 0xd0ffbc1eu, &factory), 0);
    ASSERT_NE(factory, nullptr);
    void* out = &out;
    // 0x6906d2f3 is the IAntiPhishingService id, which the factory object does not answer. The
    // cast is needed because the code has its top bit set and the method returns a signed int.
    EXPECT_EQ(factory->QueryInterface(0x6906d2f3u, &out), static_cast<int>(0x80000001u));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->QueryInterface(0x80077a33u, &out), 0);
    EXPECT_EQ(out, static_cast<void*>(factory));
    // This release pays for the successful query and the next one for the entry call. Both must
    // happen while the library is loaded, since the factory's code lives in it.
    factory->Release();
    EXPECT_EQ(factory->Release(), 0);
}

}  // namespace
