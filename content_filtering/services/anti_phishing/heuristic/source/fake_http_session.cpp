#include "content_filtering/services/anti_phishing/heuristic/source/fake_http_session.h"

#include <utility>

#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

namespace cf::services::anti_phishing::heuristic {

FakeHttpSession::FakeHttpSession(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& bridge,
                                 oru::types::string16_t tag)
    : FakeSession(locator, bridge, std::move(tag)) {}

FakeHttpSession::~FakeHttpSession() = default;

int FakeHttpSession::AppendHtml(const oru::types::range_t<const unsigned char*>&) { return Trace("AppendHtml"); }

}  // namespace cf::services::anti_phishing::heuristic
