// One analysis of one web page: the page's HTML, then a verdict.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/analysis_records.h"
#include "oru/interfaces/iobject.h"
#include "oru/types/range.h"

struct IHttpSession : oru::IObject {
    static constexpr unsigned IID = 0xae565ba6u;

    virtual int AppendHtml(const oru::types::range_t<const unsigned char*>& html) = 0;
    virtual int GetVerdict(Verdict& verdict) = 0;
    virtual int GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) = 0;

protected:
    ~IHttpSession() = default;
};
