// Every interface id and the class id the module's headers declare equal the
// fixed numbers of the contract, written here as literals: a typo in one id
// (which every other test would share through the header) fails here.
#include <gtest/gtest.h>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session_factory.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iobject.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/itracer.h"

namespace {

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
    for (const Id& id : ids) EXPECT_EQ(id.declared, id.contract) << id.name;
}

}  // namespace
