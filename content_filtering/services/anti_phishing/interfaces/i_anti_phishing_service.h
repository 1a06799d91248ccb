// The anti-phishing service: hands out its session factories and answers the
// DKIM white-domain question.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/i_http_session_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session_factory.h"
#include "oru/interfaces/iobject.h"

struct IAntiPhishingService : oru::IObject {
    static constexpr unsigned IID = 0x6906d2f3u;

    virtual int GetHttpSessionFactory(IHttpSessionFactory** factory) = 0;
    virtual int GetMailSessionFactory(IMailSessionFactory** factory) = 0;
    // Stores in `*white` whether `domain` is a DKIM white domain.
    virtual int GetDKIMIsWhiteDomain(const char* domain, bool* white) = 0;

protected:
    ~IAntiPhishingService() = default;
};
