// The walk over what a module serves: the entries, the factory, every object
// it creates and, for the anti-phishing class, the service and its sessions.
#include "tools/cli/inspect/object_probe.h"

#include "content_filtering/services/anti_phishing/interfaces/analysis_records.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service.h"
#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_http_session_factory.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session.h"
#include "content_filtering/services/anti_phishing/interfaces/i_mail_session_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "heurap_host/result_text.h"
#include "oru/interfaces/iobject_factory.h"
#include "tools/cli/inspect/contracts.h"
#include "tools/cli/inspect/object_rules.h"
#include "tools/cli/inspect/probed_interfaces.h"
#include "tools/cli/inspect/rule_verdict.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

using heurap::host::HostCounts;

// The class id that stands for "unserved": any id but the one inspected and
// the one the anti-phishing module reserves for stopping the process.
unsigned UnservedClass(unsigned class_id) {
    const unsigned unserved = ~class_id;
    return unserved == 0xbad1bad1u ? 0u : unserved;
}

std::string Code(int result) { return host::HexWord(static_cast<unsigned>(result)); }

class Probe {
public:
    Probe(const ProbeSettings& settings, ProbeSink& sink)
        : m_settings(settings), m_ids(ProbedInterfaces(settings.interfaces)), m_sink(sink), m_rules(m_ids, sink) {}

    void Run() {
        m_sink.Call("loading the module");
        if (!m_loader.Load(m_settings.module_path)) {
            Report(Level::Fail, "load", "module", m_loader.Error(), kContractLoading);
            return;
        }
        Report(Level::Pass, "load", "module", "loads and has both entries", kContractLoading);
        ExpectUnload(0, "at load");
        ProbeClass();
        ExpectUnload(0, "after the last release");
        if (m_unload_violations == 0) {
            Report(Level::Pass, "can-unload", "module",
                   "oruCanUnloadModule answers 0 at load, 1 while an object lives, 0 after the last release",
                   kContractLoading);
        } else {
            std::string reason = m_unload_first;
            if (m_unload_violations > 1) reason += " (and " + std::to_string(m_unload_violations - 1) + " more)";
            Report(Level::Fail, "can-unload", "module", reason, kContractLoading);
        }
        m_sink.Call("unloading the module");
        m_loader.Unload();
    }

private:
    void Report(Level level, const char* check, const std::string& subject, const std::string& reason,
                const char* contract) {
        m_sink.Found(Finding{level, check, subject, reason, contract});
    }

    // oruCanUnloadModule must answer `expected` now.
    void ExpectUnload(int expected, const std::string& when) {
        m_sink.Call("oruCanUnloadModule");
        const int answer = m_loader.CanUnloadModule()();
        if (answer == expected) return;
        if (m_unload_violations++ == 0) {
            m_unload_first = "oruCanUnloadModule answered " + std::to_string(answer) + " " + when;
        }
    }

    // The entry's rules, the factory object and what it creates.
    void ProbeClass() {
        const oru::GetObjectFactoryFn get_factory = m_loader.GetObjectFactory();
        oru::IServiceLocator* locator = &m_host.locator;
        const HostCounts at_load = m_host.Counts();
        const unsigned class_id = m_settings.class_id;
        const std::string entry = "oruGetObjectFactory(" + host::HexWord(class_id) + ")";

        const unsigned unserved = UnservedClass(class_id);
        m_sink.Call("oruGetObjectFactory(" + host::HexWord(unserved) + ")");
        oru::IObjectFactory* const untouched = static_cast<oru::IObjectFactory*>(ObjectRules::Untouched());
        oru::IObjectFactory* refused = untouched;
        int result = get_factory(locator, unserved, &refused);
        if (result < 0 && refused == nullptr) {
            Report(Level::Pass, "unserved-class", "oruGetObjectFactory",
                   "class " + host::HexWord(unserved) + " is refused with " + Code(result) + " and a null factory",
                   kContractOperations);
        } else {
            Report(Level::Fail, "unserved-class", "oruGetObjectFactory",
                   "class " + host::HexWord(unserved) + " gave " + Code(result) +
                       (refused == nullptr ? " and a null factory" : " and left the out-pointer set"),
                   kContractOperations);
            if (result >= 0 && refused != nullptr && refused != untouched) {
                refused->Release();
            }
        }

        m_sink.Call(entry.substr(0, entry.size() - 1) + ", null)");
        result = get_factory(locator, class_id, nullptr);
        NullOutFinding("oruGetObjectFactory", "oruGetObjectFactory", result);

        m_sink.Call(entry);
        oru::IObjectFactory* factory = nullptr;
        result = get_factory(locator, class_id, &factory);
        if (result < 0 || factory == nullptr) {
            Report(Level::Fail, "factory", "oruGetObjectFactory",
                   entry + " returned " + Code(result) + (factory == nullptr ? " and no factory" : ""),
                   kContractOperations);
            return;
        }
        Report(Level::Pass, "factory", "oruGetObjectFactory", entry + " gives a factory", kContractOperations);
        ExpectUnload(1, "while the factory object lives");
        const InterfacePointers factory_answers = m_rules.Check("factory object", factory, oru::IObjectFactory::IID);
        m_sink.Object(ObjectReport{"factory object", entry, Ids(factory_answers)});

        RuleVerdict refusals;
        unsigned first_answered = 0;
        bool any_answered = false;
        for (const unsigned id : m_ids) {
            const std::string call = "CreateInstance(" + host::HexWord(id) + ")";
            const HostCounts before = m_host.Counts();
            void* out = ObjectRules::Untouched();
            m_sink.Call(call);
            result = factory->CreateInstance(locator, id, &out);
            if (result >= 0 && out != nullptr && out != ObjectRules::Untouched()) {
                if (!any_answered) first_answered = id;
                any_answered = true;
                const std::string name = "object for " + host::HexWord(id);
                ExpectUnload(1, "while the " + name + " lives");
                const InterfacePointers answers = m_rules.Check(name, static_cast<oru::IObject*>(out), id);
                m_sink.Object(ObjectReport{name, call, Ids(answers)});
                const auto service_factory = answers.find(IAntiPhishingServiceFactory::IID);
                if (service_factory != answers.end() && !m_service_reached) {
                    m_service_reached = true;
                    ProbeService(static_cast<IAntiPhishingServiceFactory*>(service_factory->second));
                }
                ReleaseLast(name, static_cast<oru::IObject*>(out), before);
            } else if (result >= 0) {
                refusals.Violation(call + " returned " + Code(result) + " without an object");
            } else if (out != nullptr) {
                refusals.Violation(call + " returned " + Code(result) + " and left the out-pointer set");
            } else if (m_host.Counts() != before) {
                refusals.Violation(call + " returned " + Code(result) + " and left " +
                                   heurap::host::Describe(m_host.Counts()));
            }
        }
        m_sink.Found(refusals.Result("create-refusal", "factory object",
                                     "every id no object answers is refused with a failure code and a null "
                                     "out-pointer",
                                     kContractObjectModel));
        if (!any_answered) {
            Report(Level::Fail, "create-instance", "factory object",
                   "CreateInstance answers none of the probed ids: name the class's interfaces with --interface",
                   kContractObjectModel);
        }
        const HostCounts before = m_host.Counts();
        m_sink.Call("CreateInstance(" + host::HexWord(first_answered) + ", null)");
        result = factory->CreateInstance(locator, first_answered, nullptr);
        NullOutFinding("factory object", "CreateInstance", result, m_host.Counts() == before);
        ReleaseLast("factory object", factory, at_load);
    }

    // The service a service factory creates, its two session factories and a
    // session of each.
    void ProbeService(IAntiPhishingServiceFactory* service_factory) {
        oru::IIO* io = &m_host.io;
        const HostCounts before = m_host.Counts();
        IAntiPhishingService* service = nullptr;
        m_sink.Call("CreateAntiPhishingService");
        const int result = service_factory->CreateAntiPhishingService(io, &service);
        if (result < 0 || service == nullptr) {
            Report(Level::Fail, "service", "service factory",
                   "CreateAntiPhishingService returned " + Code(result) + (service == nullptr ? " and no service" : ""),
                   kContractOperations);
            return;
        }
        ExpectUnload(1, "while the service lives");
        const InterfacePointers answers = m_rules.Check("service", service, IAntiPhishingService::IID);
        m_sink.Object(ObjectReport{"service", "CreateAntiPhishingService", Ids(answers)});

        m_sink.Call("CreateAntiPhishingService(io, null)");
        NullOutFinding("service factory", "CreateAntiPhishingService",
                       service_factory->CreateAntiPhishingService(io, nullptr));

        // Each session factory is the service's own interface, with one more reference.
        RuleVerdict factories;
        IHttpSessionFactory* http = nullptr;
        IMailSessionFactory* mail = nullptr;
        m_sink.Call("GetHttpSessionFactory");
        const int http_result = service->GetHttpSessionFactory(&http);
        m_sink.Call("GetMailSessionFactory");
        const int mail_result = service->GetMailSessionFactory(&mail);
        auto expect_own = [&](const char* call, int code, void* given, unsigned id) {
            const auto own = answers.find(id);
            if (code < 0 || given == nullptr) {
                factories.Violation(std::string(call) + " returned " + Code(code) +
                                    (given == nullptr ? " and no factory" : ""));
            } else if (own == answers.end() || own->second != given) {
                factories.Violation(std::string(call) + " gives another pointer than QueryInterface(" +
                                    host::HexWord(id) + ")");
            }
        };
        expect_own("GetHttpSessionFactory", http_result, http, IHttpSessionFactory::IID);
        expect_own("GetMailSessionFactory", mail_result, mail, IMailSessionFactory::IID);
        const int held = 1 + (http != nullptr ? 1 : 0) + (mail != nullptr ? 1 : 0);
        if (CurrentCount(service) != held) {
            factories.Violation("the service's count is " + std::to_string(CurrentCount(service)) + " holding " +
                                std::to_string(held) + " references");
        }
        m_sink.Found(factories.Result("session-factories", "service",
                                      "GetHttpSessionFactory and GetMailSessionFactory give the service's own "
                                      "interfaces with one reference each",
                                      kContractOperations));

        const AnalysisOptions options{};
        const HttpSessionParams params{};
        if (http != nullptr) {
            ProbeSession<IHttpSession>("HTTP session", "IHttpSessionFactory::CreateSession", [&](IHttpSession** out) {
                return http->CreateSession(options, "", params, out);
            });
            http->Release();
        }
        if (mail != nullptr) {
            ProbeSession<IMailSession>("mail session", "IMailSessionFactory::CreateSession",
                                       [&](IMailSession** out) { return mail->CreateSession(options, out); });
            mail->Release();
        }
        m_sink.Call("GetHttpSessionFactory(null)");
        NullOutFinding("service", "GetHttpSessionFactory", service->GetHttpSessionFactory(nullptr));
        m_sink.Call("GetMailSessionFactory(null)");
        NullOutFinding("service", "GetMailSessionFactory", service->GetMailSessionFactory(nullptr));
        ReleaseLast("service", service, before);
    }

    // A session `create` makes: checked and released; then `create` with a
    // null out-pointer.
    template <class Session, class Create>
    void ProbeSession(const std::string& name, const std::string& call, const Create& create) {
        const HostCounts before = m_host.Counts();
        Session* session = nullptr;
        m_sink.Call(call);
        if (create(&session) >= 0 && session != nullptr) {
            ExpectUnload(1, "while the " + name + " lives");
            m_sink.Object(ObjectReport{name, call, Ids(m_rules.Check(name, session, Session::IID))});
            ReleaseLast(name, session, before);
        } else {
            Report(Level::Fail, "session", "service", call + " gave no session", kContractOperations);
        }
        m_sink.Call(call + "(null)");
        NullOutFinding("service", call, create(nullptr));
    }

    void NullOutFinding(const std::string& subject, const std::string& call, int result, bool nothing_left = true) {
        if (result >= 0) {
            Report(Level::Fail, "null-out-pointer", subject, call + " with a null out-pointer returned " + Code(result),
                   kContractOperations);
        } else if (!nothing_left) {
            Report(Level::Fail, "null-out-pointer", subject,
                   call + " with a null out-pointer left " + heurap::host::Describe(m_host.Counts()),
                   kContractOperations);
        } else {
            Report(Level::Pass, "null-out-pointer", subject,
                   call + " with a null out-pointer is refused with " + Code(result), kContractOperations);
        }
    }

    // Drops the one reference left; the object must go, and give back what
    // the host had before it was made.
    void ReleaseLast(const std::string& name, oru::IObject* object, const HostCounts& before) {
        m_sink.Call("Release of the " + name);
        const int count = object->Release();
        const HostCounts after = m_host.Counts();
        if (count != 0) {
            Report(Level::Fail, "freed-at-zero", name, "the last Release returned " + std::to_string(count),
                   kContractObjectModel);
        } else if (after != before) {
            Report(Level::Fail, "freed-at-zero", name,
                   "after the last Release the host has " + heurap::host::Describe(after) + ", before it was made " +
                       heurap::host::Describe(before),
                   kContractObjectModel);
        } else {
            Report(Level::Pass, "freed-at-zero", name,
                   "the last Release returns 0 and gives back every host reference and block", kContractObjectModel);
        }
    }

    static std::vector<unsigned> Ids(const InterfacePointers& answers) {
        std::vector<unsigned> ids;
        for (const auto& entry : answers) ids.push_back(entry.first);
        return ids;
    }

    const ProbeSettings& m_settings;
    const std::vector<unsigned> m_ids;
    ProbeSink& m_sink;
    ObjectRules m_rules;
    heurap::host::Host m_host;
    heurap::host::ModuleLoader m_loader;
    bool m_service_reached = false;
    std::size_t m_unload_violations = 0;
    std::string m_unload_first;
};

}  // namespace

void ProbeModule(const ProbeSettings& settings, ProbeSink& sink) {
    Probe probe(settings, sink);
    probe.Run();
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
