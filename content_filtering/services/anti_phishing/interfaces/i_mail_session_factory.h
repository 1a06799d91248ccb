// Creates mail sessions.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/analysis_records.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "oru/interfaces/iobject.h"

// Creates mail analysis sessions from the options alone; the message's parts are handed over
// afterwards, through the operations of the IMailSession received.
struct IMailSessionFactory : oru::IObject {
    static constexpr unsigned IID = 0x85a13322u;

    virtual int CreateSession(const AnalysisOptions& options, IMailSession** session) = 0;

protected:
    ~IMailSessionFactory() = default;
};
