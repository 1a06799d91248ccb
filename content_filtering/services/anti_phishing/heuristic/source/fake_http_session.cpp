#include "content_filtering/services/anti_phishing/heuristic/source/fake_http_session.h"

#include <utility>

#include "content_filtering/services/anti_phishing/heuristic/source/fake_call_trace.h"
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

namespace cf {
namespace services {
namespace anti_phishing {
namespace heuristic {

FakeHttpSession::FakeHttpSession(oru::IServiceLocator* locator,
                                 const boost::shared_ptr<TracerHolder>& bridge,
                                 oru::types::string16_t tag)
    : oru::SimpleObjectBase<oru::StandardServiceStrategy, IHttpSession>(locator),
      m_bridge(bridge),
      m_tag(std::move(tag)) {}

FakeHttpSession::~FakeHttpSession() = default;

int FakeHttpSession::AppendHtml(const oru::types::range_t<const unsigned char*>&) {
    return TraceFakeCall(this->m_pTracer, m_tag, "AppendHtml");
}

int FakeHttpSession::GetVerdict(Verdict&) {
    return TraceFakeCall(this->m_pTracer, m_tag, "GetVerdict");
}

int FakeHttpSession::GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) {
    info.flag = true;
    return TraceFakeCall(this->m_pTracer, m_tag, "GetHeuristicVerdictInfo");
}

}  // namespace heuristic
}  // namespace anti_phishing
}  // namespace services
}  // namespace cf
