// The module's whole road, driven as a host drives it, for a person to watch
// (and, with --check, compared with what the module must produce):
// load; oruCanUnloadModule; oruGetObjectFactory(0xd0ffbc1e); CreateInstance of
// IAntiPhishingServiceFactory; CreateAntiPhishingService; the HTTP and mail
// session factories; an HTTP session on the page; a mail session on the
// message; GetDKIMIsWhiteDomain; every release with the live-object answer
// and the host's counts; the final unload answer; unload.
#pragma once

#include <string>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/io_stub.h"
#include "heurap_host/module_loader.h"
#include "expected_lines.h"
#include "mail_message.h"
#include "oru/interfaces/iobject_factory.h"
#include "options.h"
#include "road_report.h"

namespace heurap {
namespace tool {

class Road {
public:
    Road(const Options& options, std::string page, MailMessage message);

    // Runs the road; returns the exit status (0, or 1 when the module
    // misbehaved or --check found a difference; the reason is then on stderr).
    int Run();

private:
    bool Load();
    void EntryMisuse();
    void GetFactoryObject();
    void CreateServiceFactory();
    void ServiceFactoryMisuse();
    void CreateService();
    void GetSessionFactories();
    void ServiceMisuse();
    void HttpSession();
    void MailSession();
    void Dkim();
    void ReleaseAll();
    void Unload();
    // Says so when an injected fault was never reached along the road.
    void FaultsReached();

    // Reads the trace of the step just made and compares it with `expected`
    // (the lines the module must write, before the host's level filter).
    void ExpectTrace(const std::string& call, const std::vector<ExpectedLine>& expected);
    // Compares a result; with faults injected only "success means an object".
    void ExpectResult(const std::string& call, int got, int expected, bool object_expected, bool has_object);
    // Compares the host's counts with those the live objects imply.
    void ExpectCounts(const std::string& after);
    void ExpectLiveAnswer(const std::string& after, int expected);
    // Prints the live-object answer and the counts after a release.
    void AfterRelease(const std::string& what);
    // A session operation: never fails, one line at 800.
    void SessionCall(const std::string& call, int result, const char* tag, const char* operation);
    // GetVerdict and GetHeuristicVerdictInfo of an HTTP or mail session
    // (`kind` names it in the reasons): the records before and after, and
    // only the leading flag written.
    template <class Session>
    void VerdictCalls(Session* session, const std::string& kind, const char* tag);
    // A difference that --check reports (ignored otherwise).
    void Expect(bool ok, const std::string& reason);
    // A misbehaviour that makes the run fail in every mode.
    void Fatal(const std::string& reason);
    bool Exact() const { return m_options.check && !m_options.InjectsFaults(); }

    const Options& m_options;
    std::string m_page;
    MailMessage m_message;
    heurap::host::Host m_host;
    heurap::host::IoStub m_text_io;
    heurap::host::IoStub m_image_io;
    heurap::host::IoStub m_attachment_io;
    heurap::host::ModuleLoader m_loader;
    RoadReport m_report;
    heurap::host::HostCounts m_start;
    int m_service_references = 0;  // references the host holds on the service object

    oru::IObjectFactory* m_factory = nullptr;
    IAntiPhishingServiceFactory* m_service_factory = nullptr;
    IAntiPhishingService* m_service = nullptr;
    IHttpSessionFactory* m_http_factory = nullptr;
    IMailSessionFactory* m_mail_factory = nullptr;
    IHttpSession* m_http_session = nullptr;
    IMailSession* m_mail_session = nullptr;
};

}  // namespace tool
}  // namespace heurap
