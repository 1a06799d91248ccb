// The anti-phishing service factory: its construction, its argument checks and the service it creates.
#include "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_factory.h"

#include <exception>

#include "content_filtering/internal/helpers/service_locator/service_locator_socks.h"
#include "content_filtering/internal/helpers/tracer/tracer_socks.h"
#include "content_filtering/services/anti_phishing/heuristic/source/fake_anti_phishing.h"
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/throw_site.h"
#include "oru/interfaces/itracer.h"
#include "oru/object/objptr.h"
#include "oru/result_codes.h"
#include "oru/trace/trace_statement.h"

namespace cf::services::anti_phishing::heuristic {

namespace {

// The path every check of the factory records. No file has that name: the
// checks are in this file, anti_phishing_factory.cpp.
constexpr char kSourcePath[] =
    "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";
constexpr oru::ThrowSite kLocatorCheck{kSourcePath, 28};
constexpr oru::ThrowSite kIoCheck{kSourcePath, 67};
constexpr oru::ThrowSite kServiceCheck{kSourcePath, 68};
constexpr oru::ThrowSite kServiceNotEmptyCheck{kSourcePath, 69};

// The prefix the host sees in front of every line of the service.
constexpr const char kTracePrefix[] = "anti_phishing_service";
constexpr char kTraceSeparator = '\t';

// Wraps the host's tracer in the tagging tracer and `locator` in a locator
// that hands out that tracer; returns the locator wrapper, which holds the
// only remaining reference to the tagging tracer.
oru::objptr_t<oru::IServiceLocator> WrapLocator(oru::IServiceLocator* locator) {
    if (!locator) throw oru::CheckFailedException(kLocatorCheck.path, kLocatorCheck.line);
    const oru::objptr_t<oru::ITracer> tracer = cf::TracerSocks::Create(locator, kTracePrefix, kTraceSeparator);
    return cf::ServiceLocatorSocks<oru::ITracer>::Create(locator, tracer.get());
}

}  // namespace

// The temporary wrapper reference dies once the strategy holds its own, so
// the strategy's locator field is the wrapper's only owner from here on.
AntiPhishingFactory::AntiPhishingFactory(oru::IServiceLocator* locator)
    : oru::ObjectRootEx<oru::StandardServiceStrategy>(WrapLocator(locator).get()),
      m_bridge(),
      m_dispatcher(this->m_pTracer) {}

int AntiPhishingFactory::FinalConstruct() {
    try {
        const oru::objptr_t<oru::ITracer> tracer(this->m_pTracer);
        m_bridge = TracerHolder::Get(tracer);
        return oru::result::Ok;
    } catch (const std::exception&) {
        return m_dispatcher.Dispatch("FinalConstruct");
    }
}

void AntiPhishingFactory::FinalRelease() { m_bridge.reset(); }

int AntiPhishingFactory::CreateAntiPhishingService(oru::IIO* io, IAntiPhishingService** service) {
    try {
        if (!io) throw oru::CheckFailedException(kIoCheck.path, kIoCheck.line);
        if (!service) throw oru::CheckFailedException(kServiceCheck.path, kServiceCheck.line);
        if (*service) throw oru::CheckFailedException(kServiceNotEmptyCheck.path, kServiceNotEmptyCheck.line);

        ORU_TRACE(this->m_pTracer, oru::ITracer::Info) << "CreateAntiPhishingService"
                                                       << " creating anti-phishing service fake instance..";
        // Held here until it is handed out, so a failure below releases it.
        oru::objptr_t<IAntiPhishingService> created(new FakeAntiPhishing(this->m_pServiceLocator, m_bridge));
        ORU_TRACE(this->m_pTracer, oru::ITracer::Important) << "CreateAntiPhishingService"
                                                            << " anti-phishing service instance created";
        *service = created.detach();
        return oru::result::Ok;
    } catch (const std::exception&) {
        return m_dispatcher.Dispatch("CreateAntiPhishingService");
    }
}

}  // namespace cf::services::anti_phishing::heuristic
