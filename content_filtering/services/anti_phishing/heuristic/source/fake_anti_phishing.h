// The stub heuristic anti-phishing service that
// AntiPhishingFactory::CreateAntiPhishingService returns.
//
// One object answers three interfaces on one count: IAntiPhishingService
// (also for id 0), IHttpSessionFactory and IMailSessionFactory; it hands out
// itself as both session factories. Sessions analyse nothing (see
// FakeHttpSession, FakeMailSession); the DKIM white-domain query always
// answers false. The service writes no trace line of its own.
//
// Made on the global heap with the factory's tracer-wrapping locator; each
// session it creates builds its services from the same locator and shares
// the service's trace-bridge reference, not the service itself, so sessions
// may outlive it. Nothing changes after construction but the count: every
// operation may run on several threads at once.
#pragma once

#include <boost/shared_ptr.hpp>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session_factory.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/non_copyable.h"
#include "oru/object/service_strategy.h"
#include "oru/object/simple_object_base.h"

namespace cf::services::anti_phishing::heuristic {

class TracerHolder;

class FakeAntiPhishing : public oru::SimpleObjectBase<oru::StandardServiceStrategy, IAntiPhishingService,
                                                      IHttpSessionFactory, IMailSessionFactory>,
                         private oru::NonCopyable {
public:
    // Builds the service strategy from `locator` (throws
    // oru::GetInterfaceException when it yields no allocator or tracer) and
    // keeps a share of `bridge`. The count starts at 0: the creator adds the
    // first reference.
    FakeAntiPhishing(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& bridge);

    // IAntiPhishingService.
    // Store this object's IHttpSessionFactory (IMailSessionFactory) pointer
    // in `*factory` with a new reference and return 0; the same pointer on
    // every call. A null `factory` returns 0x80000046 and adds nothing.
    int GetHttpSessionFactory(IHttpSessionFactory** factory) override;
    int GetMailSessionFactory(IMailSessionFactory** factory) override;
    // Stores false in `*white` and returns 0 whatever `domain` is (it is not
    // read and may be null); a null `white` returns 0x80000046.
    int GetDKIMIsWhiteDomain(const char* domain, bool* white) override;

    // IHttpSessionFactory. Store a new FakeHttpSession in `*session` (the
    // caller's one reference) and return 0; `options`, `url`, `params` and
    // `source` are not read, and `source` is neither called nor referenced.
    // The previous value of `*session` is overwritten without being read.
    // Failures leave `*session` untouched: a null `session` gives 0x80000046
    // before anything is created; memory exhaustion gives 0x80000041; a
    // locator that yields no allocator or tracer gives the locator's result.
    // Nothing is traced on failure.
    int CreateSession(const AnalysisOptions& options, const char* url, const HttpSessionParams& params,
                      IHttpSession** session) override;
    int CreateSessionWithExternalDataSource(const AnalysisOptions& options, const char* url,
                                            const HttpSessionParams& params, IHttpExternalDataSource* source,
                                            IHttpSession** session) override;

    // IMailSessionFactory: the same with a new FakeMailSession.
    int CreateSession(const AnalysisOptions& options, IMailSession** session) override;

protected:
    ~FakeAntiPhishing() override;

private:
    boost::shared_ptr<TracerHolder> m_bridge;
};

}  // namespace cf::services::anti_phishing::heuristic
