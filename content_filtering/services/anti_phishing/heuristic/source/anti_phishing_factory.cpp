#include "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_factory.h"

#include "oru/result_codes.h"

namespace cf {
namespace services {
namespace anti_phishing {
namespace heuristic {

AntiPhishingFactory::AntiPhishingFactory(oru::IServiceLocator* locator)
    : oru::ObjectRootEx<oru::StandardServiceStrategy>(locator) {}

int AntiPhishingFactory::FinalConstruct() { return oru::result::Ok; }

void AntiPhishingFactory::FinalRelease() {}

int AntiPhishingFactory::CreateAntiPhishingService(oru::IIO*, IAntiPhishingService**) {
    return oru::result::NotImplemented;
}

}  // namespace heuristic
}  // namespace anti_phishing
}  // namespace services
}  // namespace cf
