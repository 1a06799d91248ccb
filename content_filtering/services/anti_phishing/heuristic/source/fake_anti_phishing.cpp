// The stub anti-phishing service: its two session factories and the DKIM question.
#include "content_filtering/services/anti_phishing/heuristic/source/fake_anti_phishing.h"

#include "content_filtering/services/anti_phishing/heuristic/source/fake_http_session.h"
#include "content_filtering/services/anti_phishing/heuristic/source/fake_mail_session.h"
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"
#include "oru/boundary/manage_exception.h"
#include "oru/result_codes.h"
#include "oru/types/basic_string.h"

namespace cf::services::anti_phishing::heuristic {

namespace {

// Creates a Session (count 0) over the service's locator and bridge, hands
// the caller its first reference through `*session` and returns 0. On any
// exception the half-made session is gone (a throwing constructor frees its
// memory, and nothing after it can throw), `*session` is untouched and the
// result is the exception's code, without a trace line.
template <class Session, class Interface>
int CreateFakeSession(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& service_bridge,
                      Interface** session) {
    if (!session) return oru::result::InvalidArgument;
    try {
        Session* created = new Session(locator, service_bridge, oru::types::string16_t(Session::kTag));
        created->AddRef();
        *session = created;
        return oru::result::Ok;
    } catch (...) {
        return oru::ManageException();
    }
}

}  // namespace

FakeAntiPhishing::FakeAntiPhishing(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& bridge)
    : oru::SimpleObjectBase<oru::StandardServiceStrategy, IAntiPhishingService, IHttpSessionFactory,
                            IMailSessionFactory>(locator),
      m_bridge(bridge) {}

// Drops the service's share of the bridge; sessions still alive hold their own, so the facade
// keeps its logger until the last share goes.
FakeAntiPhishing::~FakeAntiPhishing() = default;

int FakeAntiPhishing::GetHttpSessionFactory(IHttpSessionFactory** factory) {
    if (!factory) return oru::result::InvalidArgument;
    // The conversion picks the sub-object for this interface, whose address may differ from that
    // of the service; the reference still goes to the one shared count.
    IHttpSessionFactory* self = this;
    self->AddRef();
    *factory = self;
    return oru::result::Ok;
}

int FakeAntiPhishing::GetMailSessionFactory(IMailSessionFactory** factory) {
    if (!factory) return oru::result::InvalidArgument;
    IMailSessionFactory* self = this;
    self->AddRef();
    *factory = self;
    return oru::result::Ok;
}

int FakeAntiPhishing::GetDKIMIsWhiteDomain(const char*, bool* white) {
    if (!white) return oru::result::InvalidArgument;
    *white = false;
    return oru::result::Ok;
}

int FakeAntiPhishing::CreateSession(const AnalysisOptions&, const char*, const HttpSessionParams&,
                                    IHttpSession** session) {
    return CreateFakeSession<FakeHttpSession>(this->m_pServiceLocator, m_bridge, session);
}

int FakeAntiPhishing::CreateSessionWithExternalDataSource(const AnalysisOptions&, const char*, const HttpSessionParams&,
                                                          IHttpExternalDataSource*, IHttpSession** session) {
    return CreateFakeSession<FakeHttpSession>(this->m_pServiceLocator, m_bridge, session);
}

int FakeAntiPhishing::CreateSession(const AnalysisOptions&, IMailSession** session) {
    return CreateFakeSession<FakeMailSession>(this->m_pServiceLocator, m_bridge, session);
}

}  // namespace cf::services::anti_phishing::heuristic
