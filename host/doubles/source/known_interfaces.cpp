// The table of known interfaces, its ids taken from the interface headers.
#include "heurap_host/known_interfaces.h"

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

namespace heurap {
namespace host {
namespace {

// Constant-initialised: usable from any static initialiser and inside a
// window in which the process heap fails.
constexpr KnownInterface kKnown[] = {
    {oru::IObject::IID, "oru", "IObject"},
    {oru::IObjectFactory::IID, "oru", "IObjectFactory"},
    {oru::IServiceLocator::IID, "oru", "IServiceLocator"},
    {oru::ITracer::IID, "oru", "ITracer"},
    {oru::IAllocator::IID, "oru", "IAllocator"},
    {ITraceLevelQuery::IID, "", "ITraceLevelQuery"},
    {IAntiPhishingServiceFactory::IID, "", "IAntiPhishingServiceFactory"},
    {IAntiPhishingService::IID, "", "IAntiPhishingService"},
    {IHttpSessionFactory::IID, "", "IHttpSessionFactory"},
    {IMailSessionFactory::IID, "", "IMailSessionFactory"},
    {IHttpSession::IID, "", "IHttpSession"},
    {IMailSession::IID, "", "IMailSession"},
};

}  // namespace

// The list points into the static table and copies nothing. Its length comes from the array, so a
// new row needs no second edit here.
KnownInterfaceList KnownInterfaces() { return {kKnown, sizeof kKnown / sizeof kKnown[0]}; }

// Searches in table order and returns the first row with this id, or null when the id is not in
// the table. The pointer stays valid for the life of the program, and the caller must not free it.
const KnownInterface* FindKnownInterface(unsigned iid) {
    // Bound by reference, because the address of the row itself is returned; the address of a loop
    // copy would dangle.
    for (const KnownInterface& known : KnownInterfaces()) {
        if (known.iid == iid) return &known;
    }
    return nullptr;
}

// A row with name_space "oru" and name "ITracer" gives "oru::ITracer".
std::string QualifiedName(const KnownInterface& known) {
    std::string name = known.name_space;
    // Without a namespace the separator is left out too, so the result is the bare name, not one
    // that starts with "::".
    if (!name.empty()) name += "::";
    return name + known.name;
}

}  // namespace host
}  // namespace heurap
