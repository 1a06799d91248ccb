// The table of known interface ids and their names.
#include "tools/cli/inspect/known_interfaces.h"

#include <algorithm>
#include <cstdio>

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
namespace tool {
namespace inspect {

// Keeps the one table that pairs interface ids with names, and derives from it both what to ask an
// object and how to print an id. InterfaceName and ProbedInterfaces both walk this table, so a row
// added here is probed and named with no further change. The ids are taken from the interfaces'
// own IID constants and not repeated as numbers.
const std::vector<KnownInterface>& KnownInterfaces() {
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid for callers.
    static const std::vector<KnownInterface> table = {
        {oru::IObject::IID, "oru::IObject"},
        {oru::IObjectFactory::IID, "oru::IObjectFactory"},
        {oru::IServiceLocator::IID, "oru::IServiceLocator"},
        {oru::ITracer::IID, "oru::ITracer"},
        {oru::IAllocator::IID, "oru::IAllocator"},
        {ITraceLevelQuery::IID, "ITraceLevelQuery"},
        {IAntiPhishingServiceFactory::IID, "IAntiPhishingServiceFactory"},
        {IAntiPhishingService::IID, "IAntiPhishingService"},
        {IHttpSessionFactory::IID, "IHttpSessionFactory"},
        {IMailSessionFactory::IID, "IMailSessionFactory"},
        {IHttpSession::IID, "IHttpSession"},
        {IMailSession::IID, "IMailSession"},
    };
    return table;
}

std::string InterfaceName(unsigned id) {
    for (const KnownInterface& known : KnownInterfaces()) {
        if (known.id == id) return known.name;
    }
    return "";
}

// Searching the growing list, not just the table, also drops repeats among the extras: {0, 42, 42}
// adds 42 once if the table lacks it, and 0 is already there as IObject.
std::vector<unsigned> ProbedInterfaces(const std::vector<unsigned>& extra) {
    std::vector<unsigned> ids;
    for (const KnownInterface& known : KnownInterfaces()) ids.push_back(known.id);
    for (const unsigned id : extra) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

std::string HexId(unsigned id) {
    // "0x", eight digits and the terminating null take 11 of the 16 bytes for a 32-bit id.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", id);
    return text;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
