// One analysis of one mail message: its text, images, attachments, URLs,
// origin and subject, then a verdict.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/analysis_records.h"
#include "oru/interfaces/iio.h"
#include "oru/interfaces/iobject.h"

struct IMailSession : oru::IObject {
    static constexpr unsigned IID = 0x681d3c0au;

    virtual int AddText(oru::IIO* text) = 0;
    virtual int AddImage(oru::IIO* image) = 0;
    virtual int AddAttachment(const char* name, const char* content_type, oru::IIO* data) = 0;
    virtual int AddUrl(const char* url, UrlInfo& info) = 0;
    virtual int SetObjectOrigin(const char* origin) = 0;
    virtual int SetMessageSubject(const char* subject) = 0;
    virtual int GetVerdict(Verdict& verdict) = 0;
    virtual int GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) = 0;

protected:
    ~IMailSession() = default;
};
