// The heuristic anti-phishing service factory: the one class the module
// serves (class id AntiPhishingFactoryClassId).
//
// A host obtains it through the module's object factory; it lives only as
// oru::Object<AntiPhishingFactory, oru::LocatorObjectFactory>, in memory
// from the host allocator. On construction it sets up the tracing the whole
// service uses: a tagging tracer over the host tracer (every line reaches the
// host behind "anti_phishing_service" and a TAB), a locator wrapper that
// hands that tracer to every object built from it, and, in FinalConstruct,
// a share of the process-wide bridge that routes the analysis library's
// tracing into the host. Its one operation creates the service; services
// keep their own references and may outlive the factory.
//
// The factory has no lock and no mutable state after FinalConstruct:
// several threads may create services at once.
#pragma once

#include <boost/shared_ptr.hpp>

#include "content_filtering/internal/helpers/exception/exception_dispatcher.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/non_copyable.h"
#include "oru/object/service_strategy.h"

namespace cf::services::anti_phishing::heuristic {

class TracerHolder;

class AntiPhishingFactory : public IAntiPhishingServiceFactory,
                            public oru::ObjectRootEx<oru::StandardServiceStrategy>,
                            private oru::NonCopyable {
public:
    using primary_interface = IAntiPhishingServiceFactory;

    // Wraps the host tracer of `locator` in the tagging tracer and `locator`
    // in the tracer-wrapping locator, and builds the services and the
    // exception dispatcher from the wrapper. Throws oru::CheckFailedException
    // for a null `locator`, and whatever the wrappers' creation or the
    // service strategy throw (a lookup failure as oru::GetInterfaceException);
    // what was built is released again.
    explicit AntiPhishingFactory(oru::IServiceLocator* locator);

    // Obtains this factory's share of the trace bridge; from then on the
    // analysis library's lines reach the host through the tagging tracer of
    // whichever factory created the living bridge. Returns 0, or the
    // dispatcher's result and its level-300 line when that fails.
    int FinalConstruct();
    // Drops the bridge share; the bridge lives on while a service, a session
    // or another factory shares it.
    void FinalRelease();

    // Creates a new FakeAntiPhishing and stores the caller's one reference
    // in `*service`, with a line at level 700 before and at level 600 after.
    // `io` must not be null and is otherwise neither used nor referenced;
    // `*service` must be null. Failures return the dispatcher's result with
    // its level-300 line and leave `*service` untouched: 0x80000040 for a
    // misuse of the arguments, 0x80000041 when memory runs out, the host's
    // result when the locator yields no allocator.
    int CreateAntiPhishingService(oru::IIO* io, IAntiPhishingService** service) override;

private:
    boost::shared_ptr<TracerHolder> m_bridge;
    cf::helpers::ExceptionDispatcher m_dispatcher;
};

}  // namespace cf::services::anti_phishing::heuristic
