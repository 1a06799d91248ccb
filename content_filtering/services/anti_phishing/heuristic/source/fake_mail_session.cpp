// The stub mail session's own operations: one line for each piece of the message.
#include "content_filtering/services/anti_phishing/heuristic/source/fake_mail_session.h"

namespace cf::services::anti_phishing::heuristic {

int FakeMailSession::AddText(oru::IIO*) { return Trace("AddText"); }

int FakeMailSession::AddImage(oru::IIO*) { return Trace("AddImage"); }

int FakeMailSession::AddAttachment(const char*, const char*, oru::IIO*) { return Trace("AddAttachment"); }

int FakeMailSession::AddUrl(const char*, UrlInfo&) { return Trace("AddUrl"); }

int FakeMailSession::SetObjectOrigin(const char*) { return Trace("SetObjectOrigin"); }

int FakeMailSession::SetMessageSubject(const char*) { return Trace("SetMessageSubject"); }

}  // namespace cf::services::anti_phishing::heuristic
