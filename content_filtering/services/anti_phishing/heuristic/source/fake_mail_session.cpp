#include "content_filtering/services/anti_phishing/heuristic/source/fake_mail_session.h"

#include <utility>

#include "content_filtering/services/anti_phishing/heuristic/source/fake_call_trace.h"
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

namespace cf {
namespace services {
namespace anti_phishing {
namespace heuristic {

FakeMailSession::FakeMailSession(oru::IServiceLocator* locator,
                                 const boost::shared_ptr<TracerHolder>& bridge,
                                 oru::types::string16_t tag)
    : oru::SimpleObjectBase<oru::StandardServiceStrategy, IMailSession>(locator),
      m_bridge(bridge),
      m_tag(std::move(tag)) {}

FakeMailSession::~FakeMailSession() = default;

int FakeMailSession::AddText(oru::IIO*) {
    return TraceFakeCall(this->m_pTracer, m_tag, "AddText");
}

int FakeMailSession::AddImage(oru::IIO*) {
    return TraceFakeCall(this->m_pTracer, m_tag, "AddImage");
}

int FakeMailSession::AddAttachment(const char*, const char*, oru::IIO*) {
    return TraceFakeCall(this->m_pTracer, m_tag, "AddAttachment");
}

int FakeMailSession::AddUrl(const char*, UrlInfo&) {
    return TraceFakeCall(this->m_pTracer, m_tag, "AddUrl");
}

int FakeMailSession::SetObjectOrigin(const char*) {
    return TraceFakeCall(this->m_pTracer, m_tag, "SetObjectOrigin");
}

int FakeMailSession::SetMessageSubject(const char*) {
    return TraceFakeCall(this->m_pTracer, m_tag, "SetMessageSubject");
}

int FakeMailSession::GetVerdict(Verdict&) {
    return TraceFakeCall(this->m_pTracer, m_tag, "GetVerdict");
}

int FakeMailSession::GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) {
    info.flag = true;
    return TraceFakeCall(this->m_pTracer, m_tag, "GetHeuristicVerdictInfo");
}

}  // namespace heuristic
}  // namespace anti_phishing
}  // namespace services
}  // namespace cf
