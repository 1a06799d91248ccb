// Drives the module the way a host does, for the unit tests of the service
// and the whole-road tests: through oruGetObjectFactory (linked from the core
// or found in the loaded shared library), the factory object, the service
// factory, the service and its sessions.
//
// Every step checks the contract of an interface operation: a failure code
// leaves the out-value as it was, a success stores one. RunRoad reports the
// first failing step (later steps need its out-value) and any breach.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/golden_lines.h"
#include "oru/interfaces/iio.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/objptr.h"

namespace road {

// The prefix the host sees in front of every line of the module.
inline const std::string kPrefix = heurap::host::ModuleGoldenLines().prefix;

// A value different from every pointer the module hands out, for the
// "out-value untouched" checks.
template <class I>
I* Sentinel() {
    return reinterpret_cast<I*>(static_cast<std::uintptr_t>(0x5e5e5e50u));
}

// Creates the service factory with `locator` through `entry`. Returns the
// first failing result (the factory object's, then CreateInstance's) or 0,
// with the factory in `*factory` on success; `*factory` stays null on
// failure.
inline int CreateFactory(oru::GetObjectFactoryFn entry, oru::IServiceLocator* locator,
                         oru::objptr_t<IAntiPhishingServiceFactory>* factory) {
    oru::objptr_t<oru::IObjectFactory> object_factory;
    int code = entry(locator, AntiPhishingFactoryClassId, object_factory.put());
    if (code < 0) return code;
    return object_factory->CreateInstance(locator, IAntiPhishingServiceFactory::IID, factory->put_void());
}

// What one road did.
struct RoadOutcome {
    // The result of the first failing step, or 0 when the road completed.
    int code = 0;
    // The step that failed ("" when none did).
    std::string failed_step;
    // Breaches of an operation's contract (success without its out-value, a
    // failure that changed it, a session operation not returning 0).
    std::vector<std::string> breaches;
};

namespace detail {

// Records `code` of `step`: whether it is a failure, and whether the out-value
// `out` (null before the call) agrees with it.
template <class P>
bool Check(RoadOutcome& outcome, const char* step, int code, const P* out) {
    if (code < 0) {
        if (out && *out) outcome.breaches.push_back(std::string(step) + ": failure with an out-value");
        outcome.code = code;
        outcome.failed_step = step;
        return false;
    }
    if (out && !*out) outcome.breaches.push_back(std::string(step) + ": success without its out-value");
    return true;
}

inline void CheckZero(RoadOutcome& outcome, const char* step, int code) {
    if (code != 0) outcome.breaches.push_back(std::string(step) + ": result " + std::to_string(code));
}

}  // namespace detail

// One whole road: factory object, service factory, service, an HTTP session
// with its three operations, a mail session with its eight, the DKIM
// question, and every release.
inline RoadOutcome RunRoad(oru::GetObjectFactoryFn entry, oru::IServiceLocator* locator, oru::IIO* io) {
    RoadOutcome outcome;
    using detail::Check;
    using detail::CheckZero;

    oru::IObjectFactory* object_factory = nullptr;
    if (!Check(outcome, "oruGetObjectFactory", entry(locator, AntiPhishingFactoryClassId, &object_factory),
               &object_factory))
        return outcome;
    IAntiPhishingServiceFactory* factory = nullptr;
    const int created = object_factory->CreateInstance(locator, IAntiPhishingServiceFactory::IID,
                                                       reinterpret_cast<void**>(&factory));
    object_factory->Release();
    if (!Check(outcome, "CreateInstance", created, &factory)) return outcome;

    IAntiPhishingService* service = nullptr;
    const int made = factory->CreateAntiPhishingService(io, &service);
    factory->Release();
    if (!Check(outcome, "CreateAntiPhishingService", made, &service)) return outcome;

    IHttpSessionFactory* http_factory = nullptr;
    if (Check(outcome, "GetHttpSessionFactory", service->GetHttpSessionFactory(&http_factory), &http_factory)) {
        IHttpSession* http = nullptr;
        const int code = http_factory->CreateSession(AnalysisOptions(), "http://example.test/",
                                                     HttpSessionParams(), &http);
        http_factory->Release();
        if (Check(outcome, "IHttpSessionFactory::CreateSession", code, &http)) {
            static const unsigned char page[] = "<form><input type=password></form>";
            const oru::types::range_t<const unsigned char*> html{page, page + sizeof page - 1};
            Verdict verdict;
            HeuristicVerdictInfo info{false};
            CheckZero(outcome, "AppendHtml", http->AppendHtml(html));
            CheckZero(outcome, "IHttpSession::GetVerdict", http->GetVerdict(verdict));
            CheckZero(outcome, "IHttpSession::GetHeuristicVerdictInfo", http->GetHeuristicVerdictInfo(info));
            if (!info.flag) outcome.breaches.push_back("IHttpSession::GetHeuristicVerdictInfo: flag not set");
            http->Release();
        }
    }
    if (outcome.code == 0) {
        IMailSessionFactory* mail_factory = nullptr;
        if (Check(outcome, "GetMailSessionFactory", service->GetMailSessionFactory(&mail_factory),
                  &mail_factory)) {
            IMailSession* mail = nullptr;
            const int code = mail_factory->CreateSession(AnalysisOptions(), &mail);
            mail_factory->Release();
            if (Check(outcome, "IMailSessionFactory::CreateSession", code, &mail)) {
                UrlInfo url;
                Verdict verdict;
                HeuristicVerdictInfo info{false};
                CheckZero(outcome, "AddText", mail->AddText(io));
                CheckZero(outcome, "AddImage", mail->AddImage(io));
                CheckZero(outcome, "AddAttachment", mail->AddAttachment("a.pdf", "application/pdf", io));
                CheckZero(outcome, "AddUrl", mail->AddUrl("http://example.test/login", url));
                CheckZero(outcome, "SetObjectOrigin", mail->SetObjectOrigin("mail.example.test"));
                CheckZero(outcome, "SetMessageSubject", mail->SetMessageSubject("Your account"));
                CheckZero(outcome, "IMailSession::GetVerdict", mail->GetVerdict(verdict));
                CheckZero(outcome, "IMailSession::GetHeuristicVerdictInfo", mail->GetHeuristicVerdictInfo(info));
                if (!info.flag) outcome.breaches.push_back("IMailSession::GetHeuristicVerdictInfo: flag not set");
                mail->Release();
            }
        }
    }
    bool white = true;
    CheckZero(outcome, "GetDKIMIsWhiteDomain", service->GetDKIMIsWhiteDomain("example.test", &white));
    if (white) outcome.breaches.push_back("GetDKIMIsWhiteDomain: answered true");
    service->Release();
    return outcome;
}

// The lines a completed road writes after the prefix, in order: the host
// library's golden set.
inline std::vector<std::string> RoadLines() {
    const heurap::host::GoldenLines& golden = heurap::host::ModuleGoldenLines();
    std::vector<std::string> lines;
    for (const heurap::host::ExpectedLine& line : golden.RoadLines()) lines.push_back(line.text.substr(golden.prefix.size()));
    return lines;
}

}  // namespace road
