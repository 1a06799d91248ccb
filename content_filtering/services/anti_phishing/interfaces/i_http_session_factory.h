// Creates HTTP sessions.
#pragma once

#include "content_filtering/services/anti_phishing/interfaces/analysis_records.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_external_data_source.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "oru/interfaces/iobject.h"

// Opens a session for analysing one page by URL, optionally with a host-supplied data source.
struct IHttpSessionFactory : oru::IObject {
    static constexpr unsigned IID = 0x6c5e6d58u;

    // On success the caller owns one reference in `*session` and must Release it before unloading
    // the module.
    virtual int CreateSession(const AnalysisOptions& options, const char* url, const HttpSessionParams& params,
                              IHttpSession** session) = 0;
    virtual int CreateSessionWithExternalDataSource(const AnalysisOptions& options, const char* url,
                                                    const HttpSessionParams& params, IHttpExternalDataSource* source,
                                                    IHttpSession** session) = 0;

protected:
    // Protected and non-virtual: callers cannot delete through this interface, only Release their
    // reference.
    ~IHttpSessionFactory() = default;
};
