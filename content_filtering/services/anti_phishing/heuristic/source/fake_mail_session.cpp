#include "content_filtering/services/anti_phishing/heuristic/source/fake_mail_session.h"

#include <utility>

#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

namespace cf::services::anti_phishing::heuristic {

FakeMailSession::FakeMailSession(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& bridge,
                                 oru::types::string16_t tag)
    : FakeSession(locator, bridge, std::move(tag)) {}

FakeMailSession::~FakeMailSession() = default;

int FakeMailSession::AddText(oru::IIO*) { return Trace("AddText"); }

int FakeMailSession::AddImage(oru::IIO*) { return Trace("AddImage"); }

int FakeMailSession::AddAttachment(const char*, const char*, oru::IIO*) { return Trace("AddAttachment"); }

int FakeMailSession::AddUrl(const char*, UrlInfo&) { return Trace("AddUrl"); }

int FakeMailSession::SetObjectOrigin(const char*) { return Trace("SetObjectOrigin"); }

int FakeMailSession::SetMessageSubject(const char*) { return Trace("SetMessageSubject"); }

}  // namespace cf::services::anti_phishing::heuristic
