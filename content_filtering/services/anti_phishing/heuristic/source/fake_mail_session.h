// The stub mail session: one analysis of one mail message that analyses
// nothing (fake_session.h says what every operation does); IIO objects are
// never called nor referenced. Created by FakeAntiPhishing's
// IMailSessionFactory operation. Its tag "heurap.fk.mail" has no separator:
// "heurap.fk.mailAddUrl (fake)" is a line.
#pragma once

#include "content_filtering/services/anti_phishing/heuristic/source/fake_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "oru/interfaces/iio.h"

namespace cf::services::anti_phishing::heuristic {

class FakeMailSession : public FakeSession<IMailSession> {
public:
    // The tag every line of a mail session begins with.
    static constexpr const char16_t* kTag = u"heurap.fk.mail";

    using FakeSession::FakeSession;

    int AddText(oru::IIO* text) override;
    int AddImage(oru::IIO* image) override;
    int AddAttachment(const char* name, const char* content_type, oru::IIO* data) override;
    // Leaves `info` as it is.
    int AddUrl(const char* url, UrlInfo& info) override;
    int SetObjectOrigin(const char* origin) override;
    int SetMessageSubject(const char* subject) override;

protected:
    ~FakeMailSession() override = default;
};

}  // namespace cf::services::anti_phishing::heuristic
