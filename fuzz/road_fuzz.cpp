// The whole road under random faults. The input is a sequence of road
// operations (creations, session calls with arbitrary inputs, queries,
// releases in any order) and, for each call into the module, a fault
// schedule over every kind at once: the host allocator fails from its n-th
// allocation, a lookup fails with a code or succeeds with a null pointer, the
// tracer declines levels, fails PrepareMsg (with a code or with success and
// no buffer) or refuses enlargements, and the n-th process-heap allocation of
// the call fails.
//
// It builds on the host library's allocator, tracer, service locator and IIO
// stand-in, and links the module's core statically (see fuzz/CMakeLists.txt):
// a copy of the core whose malloc family is renamed to the process-heap
// window, so that the module's own process-heap allocations can fail and be
// counted without replacing the sanitizer's malloc, and thousands of roads
// run per second instead of one load and unload each.
//
// The session operations are the road table's steps (heurap_road), called
// with the input's bytes as the page and the message's pieces; every call is
// held to the table's rule for it (heurap_road/call_oracle.h): without a
// fault its exact result and golden lines, under a fault a prefix of them
// and, only on failure, the contract's one level-300 line and a code the
// fault explains.
//
// Properties: no crash or sanitizer report; every call as its rule says;
// every result a success with its out-value or a failure with the out-value
// untouched; no protocol fault at the tracer; and once everything is
// released the module has no live object, the host no reference and no
// block, and the process heap as many blocks as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "heurap_host/host.h"
#include "heurap_road/call_oracle.h"
#include "heurap_road/road_state.h"
#include "heurap_road/road_steps.h"
#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/module_exports.h"
#include "process_heap_faults.h"
#include "tests/road/road.h"
#include "trace/trace.h"

namespace {

enum class Kind { Object, ObjectFactory, ServiceFactory, Service, HttpFactory, MailFactory, HttpSession, MailSession };

struct Held {
    Kind kind;
    oru::IObject* object;
    // Made while a lookup gave a null pointer: it may have no tracer, and
    // what it and the objects made from it write may be missing.
    bool quiet = false;
};

const unsigned kIids[] = {oru::IObject::IID,
                          oru::IObjectFactory::IID,
                          IAntiPhishingServiceFactory::IID,
                          IAntiPhishingService::IID,
                          IHttpSessionFactory::IID,
                          IMailSessionFactory::IID,
                          IHttpSession::IID,
                          IMailSession::IID,
                          oru::ITracer::IID,
                          0x12345678u};

Kind KindOf(unsigned iid) {
    switch (iid) {
        case oru::IObjectFactory::IID:
            return Kind::ObjectFactory;
        case IAntiPhishingServiceFactory::IID:
            return Kind::ServiceFactory;
        case IAntiPhishingService::IID:
            return Kind::Service;
        case IHttpSessionFactory::IID:
            return Kind::HttpFactory;
        case IMailSessionFactory::IID:
            return Kind::MailFactory;
        case IHttpSession::IID:
            return Kind::HttpSession;
        case IMailSession::IID:
            return Kind::MailSession;
        default:
            return Kind::Object;
    }
}

const int kCodes[] = {oru::result::NoInterface, oru::result::OutOfMemory, oru::result::NotImplemented,
                      oru::result::InvalidArgument, static_cast<int>(0x8000004bu)};
const unsigned kMaxLevels[] = {oru::ITracer::Error, oru::ITracer::Warning, oru::ITracer::Important, oru::ITracer::Info,
                               oru::ITracer::Debug};
const unsigned kServices[] = {oru::IAllocator::IID, oru::ITracer::IID, oru::IServiceLocator::IID};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "road_fuzz: %s\n", what.c_str());
    std::abort();
}

void Check(bool condition, const std::string& what) {
    if (!condition) Fail(what);
}

// The faults of one call into the module; all cleared after the call.
class Faults {
public:
    Faults(heurap::host::Host& host, FuzzedDataProvider& data) : m_host(host) {
        const std::uint8_t mask = data.ConsumeIntegral<std::uint8_t>();
        if (mask & 1) {
            const std::size_t n = data.ConsumeIntegralInRange<std::size_t>(1, 5);
            m_armed.allocation = true;
            host.allocator.FailFrom(n);
            Describe("host allocations from " + std::to_string(n));
        }
        if (mask & 2) {
            const unsigned iid = data.PickValueInArray(kServices);
            const int code = data.PickValueInArray(kCodes);
            const unsigned how = data.ConsumeIntegralInRange<unsigned>(0, 3);
            Describe("lookup rule " + std::to_string(how) + " on " + std::to_string(iid) + " code " +
                     std::to_string(code));
            if (how == 3) {
                m_armed.null_lookup = true;
            } else {
                m_armed.lookup_codes.push_back(code);
            }
            switch (how) {
                case 0:
                    host.locator.FailOneLookup(data.ConsumeIntegralInRange<std::size_t>(1, 4), code);
                    break;
                case 1:
                    host.locator.FailLookupsFrom(data.ConsumeIntegralInRange<std::size_t>(1, 4), code);
                    break;
                case 2:
                    host.locator.SetAnswer(iid, heurap::host::LookupAnswer::Fail, code,
                                           data.ConsumeIntegralInRange<std::size_t>(0, 2));
                    break;
                default:
                    host.locator.SetAnswer(iid, heurap::host::LookupAnswer::SucceedWithNull, code,
                                           data.ConsumeIntegralInRange<std::size_t>(0, 2));
                    break;
            }
        }
        if (mask & 4) {
            const unsigned how = data.ConsumeIntegralInRange<unsigned>(0, 3);
            Describe("tracer rule " + std::to_string(how));
            m_armed.tracer = true;
            switch (how) {
                case 0:
                    host.tracer.FailPrepareMsg(data.PickValueInArray(kCodes));
                    break;
                case 1:
                    host.tracer.FailPrepareMsg(0);
                    break;
                case 2:
                    host.tracer.SetMaxLevel(data.PickValueInArray(kMaxLevels));
                    break;
                default: {
                    using Enlargement = heurap::host::Tracer::Enlargement;
                    Enlargement answer;
                    answer.kind = static_cast<Enlargement::Kind>(data.ConsumeIntegralInRange<unsigned>(1, 3));
                    answer.size = data.ConsumeIntegralInRange<unsigned>(0, 600);
                    host.tracer.PlanEnlargements({answer});
                    host.tracer.RefuseEnlargements();
                    break;
                }
            }
        }
        if (mask & 8) {
            m_heap_fail_at = data.ConsumeIntegralInRange<std::size_t>(1, 12);
            m_heap_fail_later = data.ConsumeBool();
            m_armed.heap = true;
            Describe("process heap from " + std::to_string(m_heap_fail_at) + (m_heap_fail_later ? " on" : " once"));
        }
    }

    ~Faults() {
        m_host.allocator.FailFrom(0);
        m_host.locator.ServeAll();
        m_host.tracer.AcceptPrepareMsg();
        m_host.tracer.SetMaxLevel(oru::ITracer::Debug);
        m_host.tracer.AllowEnlargements();
        m_host.tracer.PlanEnlargements({});
    }

    // Runs one module call inside the process-heap window and holds its code
    // and lines to `rule`.
    template <class Call>
    int Run(const char* step, const heurap::host::CallRule& rule, Call call) {
        const long blocks = fuzzheap::LiveBlocks();
        const unsigned level = m_host.tracer.MaxLevel();
        m_host.tracer.ClearRecords();
        int code;
        {
            fuzzheap::Window window(m_heap_fail_at, m_heap_fail_later);
            code = call();
        }
        if (Verbose())
            std::fprintf(stderr, "road_fuzz: %-36s -> %#010x  (process-heap blocks %+ld, faults: %s)\n", step,
                         static_cast<unsigned>(code), fuzzheap::LiveBlocks() - blocks, m_description.c_str());
        const std::string difference = heurap::host::CheckCall(rule, heurap::host::ModuleGoldenLines(), level, m_armed,
                                                               code, m_host.tracer.Messages())
                                           .Text();
        Check(difference.empty(), std::string(step) + ": " + difference);
        for (const std::string& fault : m_host.tracer.Faults()) Fail(std::string(step) + ": tracer fault: " + fault);
        m_host.tracer.ClearRecords();
        return code;
    }

    // The call is made on an object that may have no tracer.
    void Quiet(bool quiet) { m_armed.tracer = m_armed.tracer || quiet; }
    // Whether a lookup may give a null pointer during the call.
    bool NullLookup() const { return m_armed.null_lookup; }

    // ROAD_FUZZ_VERBOSE=1 prints every call, for reading a reproduction.
    static bool Verbose() {
        static const bool verbose = std::getenv("ROAD_FUZZ_VERBOSE") != nullptr;
        return verbose;
    }

private:
    void Describe(const std::string& fault) {
        if (Verbose()) m_description += (m_description.empty() ? "" : ", ") + fault;
    }

    heurap::host::Host& m_host;
    heurap::host::CallFaults m_armed;
    std::size_t m_heap_fail_at = 0;
    bool m_heap_fail_later = false;
    std::string m_description;
};

// The road table's steps, whose rules and session calls the fuzzer uses.
const std::vector<heurap::host::RoadStep>& Steps() {
    static const std::vector<heurap::host::RoadStep> steps = heurap::host::RoadSteps(heurap::host::ModuleGoldenLines());
    return steps;
}

// The table's step for `call` on `object`: the host's own call, which
// succeeds, rather than a careless host's.
const heurap::host::RoadStep& StepOf(const std::string& object, const std::string& call) {
    const heurap::host::RoadStep* found = nullptr;
    for (const heurap::host::RoadStep& step : Steps()) {
        if (step.object != object || step.call != call) continue;
        if (step.result == oru::result::Ok) return step;
        if (found == nullptr) found = &step;
    }
    if (found == nullptr) Fail("the road table has no step " + object + "." + call);
    return *found;
}

// The rule of a step, with another result (the careless host's calls, a
// query of another interface).
heurap::host::CallRule RuleOf(const std::string& object, const std::string& call, int result,
                              std::vector<heurap::host::ExpectedLine> lines = {}) {
    heurap::host::CallRule rule = StepOf(object, call).Rule();
    rule.success = result;
    rule.lines = std::move(lines);
    return rule;
}

class Road {
public:
    explicit Road(FuzzedDataProvider& data) : host(m_road_host.host), m_data(data) { m_settings.check = true; }

    // Releases what is left, in the order the input chooses.
    void ReleaseAll() {
        while (!m_held.empty()) Release(m_data.ConsumeIntegralInRange<std::size_t>(0, m_held.size() - 1));
    }

    void Step() {
        const unsigned op = m_data.ConsumeIntegralInRange<unsigned>(0, 7);
        if (op == 0 || m_held.empty()) {
            GetObjectFactory();
            return;
        }
        const std::size_t index = m_data.ConsumeIntegralInRange<std::size_t>(0, m_held.size() - 1);
        switch (op) {
            case 1:
                Release(index);
                return;
            case 2:
                Query(index);
                return;
            case 3: {
                const int answer = m_held.empty() ? oru::result::Ok : oru::result::False;
                Faults faults(host, m_data);
                faults.Run("oruCanUnloadModule", RuleOf("module", "oruCanUnloadModule", answer),
                           [] { return oruCanUnloadModule(); });
                return;
            }
            default:
                Use(index);
                return;
        }
    }

private:
    // The road's host (its loader stays unused: the module is linked in).
    heurap::host::RoadHost m_road_host{oru::ITracer::Debug};

public:
    heurap::host::Host& host;

private:
    template <class I>
    void Keep(Kind kind, int code, I* out, const char* step, bool quiet) {
        if (code < 0) {
            Check(out == nullptr, std::string(step) + ": a failure with an out-value");
            return;
        }
        Check(out != nullptr, std::string(step) + ": a success without its out-value");
        m_held.push_back({kind, out, quiet});
    }

    std::string Text(std::size_t max) { return m_data.ConsumeRandomLengthString(max); }

    void GetObjectFactory() {
        const bool served = m_data.ConsumeIntegralInRange<unsigned>(0, 15) != 0;
        const unsigned class_id = served ? AntiPhishingFactoryClassId : m_data.ConsumeIntegral<unsigned>();
        const bool unserved = class_id != AntiPhishingFactoryClassId;
        Faults faults(host, m_data);
        oru::IObjectFactory* factory = nullptr;
        const int code = faults.Run(
            "oruGetObjectFactory",
            RuleOf("module", "oruGetObjectFactory", unserved ? oru::result::NotImplemented : oru::result::Ok),
            [&] { return oruGetObjectFactory(&host.locator, class_id, &factory); });
        Keep(Kind::ObjectFactory, code, factory, "oruGetObjectFactory", faults.NullLookup());
    }

    void Release(std::size_t index) {
        const Held held = m_held[index];
        m_held.erase(m_held.begin() + index);
        Faults faults(host, m_data);
        faults.Quiet(held.quiet);
        faults.Run("Release", StepOf("factory", "Release").Rule(), [&] {
            held.object->Release();
            return 0;  // the count is the object's own affair here
        });
    }

    void Query(std::size_t index) {
        const unsigned iid = m_data.PickValueInArray(kIids);
        Faults faults(host, m_data);
        faults.Quiet(m_held[index].quiet);
        void* out = nullptr;
        int answered = oru::result::NoInterface;
        const int code = faults.Run("QueryInterface", RuleOf("factory", "QueryInterface", oru::result::Ok), [&] {
            answered = m_held[index].object->QueryInterface(iid, &out);
            // An interface the object does not answer is its one other result.
            return answered == oru::result::NoInterface ? 0 : answered;
        });
        if (code == 0 && answered == oru::result::NoInterface) {
            Check(out == nullptr, "QueryInterface: an unanswered interface with an out-value");
            return;
        }
        Keep(KindOf(iid), answered, static_cast<oru::IObject*>(out), "QueryInterface", m_held[index].quiet);
    }

    // A session operation of the road table on `session`, with the input's
    // bytes as the page and the message's pieces.
    template <class Session>
    void Operate(const Held& held, Session* session, Session* heurap::host::RoadState::*slot,
                 const std::string& object) {
        std::vector<const heurap::host::RoadStep*> operations;
        for (const heurap::host::RoadStep& step : Steps()) {
            if (step.object == object && step.call != "Release") operations.push_back(&step);
        }
        const heurap::host::RoadStep& step =
            *operations[m_data.ConsumeIntegralInRange<std::size_t>(0, operations.size() - 1)];
        heurap::host::MailMessage message;
        message.text.present = m_data.ConsumeBool();
        message.image.present = m_data.ConsumeBool();
        message.attachment.present = m_data.ConsumeBool();
        message.attachment.name = Text(40);
        message.attachment.content_type = Text(40);
        message.url = Text(120);
        message.origin = Text(80);
        message.subject = Text(80);
        heurap::host::RoadState state(m_settings, Text(600), std::move(message), m_road_host);
        state.*slot = session;
        if (step.before) step.before(state);
        Faults faults(host, m_data);
        faults.Quiet(held.quiet);
        const int code = faults.Run(step.call.c_str(), step.Rule(), [&] { return step.run(state); });
        if (step.then) step.then(state, code);
        Check(state.Unreported().empty(), step.call + ": " + state.Unreported());
    }

    void Use(std::size_t index) {
        const Held held = m_held[index];
        const unsigned what = m_data.ConsumeIntegralInRange<unsigned>(0, 7);
        switch (held.kind) {
            case Kind::Object:
                Query(index);
                return;
            case Kind::ObjectFactory: {
                const unsigned iid =
                    m_data.ConsumeBool() ? IAntiPhishingServiceFactory::IID : m_data.PickValueInArray(kIids);
                const bool served = iid == IAntiPhishingServiceFactory::IID || iid == oru::IObject::IID;
                Faults faults(host, m_data);
                faults.Quiet(held.quiet);
                void* out = nullptr;
                const int code = faults.Run(
                    "CreateInstance",
                    RuleOf("factory", "CreateInstance", served ? oru::result::Ok : oru::result::NoInterface), [&] {
                        return static_cast<oru::IObjectFactory*>(held.object)->CreateInstance(&host.locator, iid, &out);
                    });
                Keep(KindOf(iid), code, static_cast<oru::IObject*>(out), "CreateInstance",
                     held.quiet || faults.NullLookup());
                return;
            }
            case Kind::ServiceFactory: {
                oru::IIO* io = what == 0 ? nullptr : &host.io;
                IAntiPhishingService* const preset = what == 1 ? road::Sentinel<IAntiPhishingService>() : nullptr;
                const heurap::host::GoldenLines& golden = heurap::host::ModuleGoldenLines();
                const heurap::host::CallRule rule =
                    io == nullptr ? RuleOf("service_factory", "CreateAntiPhishingService", oru::result::Unexpected,
                                           {golden.ArgumentCheck(67)})
                    : preset != nullptr ? RuleOf("service_factory", "CreateAntiPhishingService",
                                                 oru::result::Unexpected, {golden.ArgumentCheck(69)})
                                        : StepOf("service_factory", "CreateAntiPhishingService").Rule();
                Faults faults(host, m_data);
                faults.Quiet(held.quiet);
                IAntiPhishingService* service = preset;
                const int code = faults.Run("CreateAntiPhishingService", rule, [&] {
                    return static_cast<IAntiPhishingServiceFactory*>(held.object)
                        ->CreateAntiPhishingService(io, &service);
                });
                if (io == nullptr || preset) {
                    Check(service == preset, "CreateAntiPhishingService changed *service");
                    return;
                }
                Keep(Kind::Service, code, service, "CreateAntiPhishingService", held.quiet || faults.NullLookup());
                return;
            }
            case Kind::Service: {
                auto* service = static_cast<IAntiPhishingService*>(held.object);
                if (what < 3) {
                    Faults faults(host, m_data);
                    faults.Quiet(held.quiet);
                    IHttpSessionFactory* factory = nullptr;
                    Keep(Kind::HttpFactory,
                         faults.Run("GetHttpSessionFactory", StepOf("service", "GetHttpSessionFactory").Rule(),
                                    [&] { return service->GetHttpSessionFactory(&factory); }),
                         factory, "GetHttpSessionFactory", held.quiet);
                } else if (what < 6) {
                    Faults faults(host, m_data);
                    faults.Quiet(held.quiet);
                    IMailSessionFactory* factory = nullptr;
                    Keep(Kind::MailFactory,
                         faults.Run("GetMailSessionFactory", StepOf("service", "GetMailSessionFactory").Rule(),
                                    [&] { return service->GetMailSessionFactory(&factory); }),
                         factory, "GetMailSessionFactory", held.quiet);
                } else {
                    const std::string domain = Text(64);
                    const bool null_domain = m_data.ConsumeBool();
                    const bool null_white = m_data.ConsumeBool();
                    Faults faults(host, m_data);
                    faults.Quiet(held.quiet);
                    bool white = true;
                    const int code =
                        faults.Run("GetDKIMIsWhiteDomain",
                                   RuleOf("service", "GetDKIMIsWhiteDomain",
                                          null_white ? oru::result::InvalidArgument : oru::result::Ok),
                                   [&] {
                                       return service->GetDKIMIsWhiteDomain(null_domain ? nullptr : domain.c_str(),
                                                                            null_white ? nullptr : &white);
                                   });
                    if (code == 0) Check(!white, "GetDKIMIsWhiteDomain answered true");
                }
                return;
            }
            case Kind::HttpFactory: {
                const std::string url = Text(200);
                const bool external = m_data.ConsumeBool();
                Faults faults(host, m_data);
                faults.Quiet(held.quiet);
                IHttpSession* session = nullptr;
                auto* factory = static_cast<IHttpSessionFactory*>(held.object);
                const int code = faults.Run(
                    "IHttpSessionFactory::CreateSession", StepOf("http_factory", "CreateSession").Rule(), [&] {
                        return external ? factory->CreateSessionWithExternalDataSource(
                                              AnalysisOptions(), url.c_str(), HttpSessionParams(), nullptr, &session)
                                        : factory->CreateSession(AnalysisOptions(), url.c_str(), HttpSessionParams(),
                                                                 &session);
                    });
                Keep(Kind::HttpSession, code, session, "IHttpSessionFactory::CreateSession",
                     held.quiet || faults.NullLookup());
                return;
            }
            case Kind::MailFactory: {
                Faults faults(host, m_data);
                faults.Quiet(held.quiet);
                IMailSession* session = nullptr;
                const int code = faults.Run("IMailSessionFactory::CreateSession",
                                            StepOf("mail_factory", "CreateSession").Rule(), [&] {
                                                return static_cast<IMailSessionFactory*>(held.object)
                                                    ->CreateSession(AnalysisOptions(), &session);
                                            });
                Keep(Kind::MailSession, code, session, "IMailSessionFactory::CreateSession",
                     held.quiet || faults.NullLookup());
                return;
            }
            case Kind::HttpSession:
                Operate(held, static_cast<IHttpSession*>(held.object), &heurap::host::RoadState::http_session,
                        "http_session");
                return;
            case Kind::MailSession:
                Operate(held, static_cast<IMailSession*>(held.object), &heurap::host::RoadState::mail_session,
                        "mail_session");
                return;
        }
    }

    heurap::host::RoadSettings m_settings;
    FuzzedDataProvider& m_data;
    std::vector<Held> m_held;
};

void RunInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    Road road(data);
    const heurap::host::HostCounts before = road.host.Counts();
    for (int steps = 0; steps < 48 && data.remaining_bytes() > 0; ++steps) road.Step();
    road.ReleaseAll();
    const heurap::host::HostCounts after = road.host.Counts();
    Check(after == before, "left behind at the host: " + heurap::host::Describe(after));
    Check(oruCanUnloadModule() == 0, "a module object alive after every release");
}

// One whole road with every object and every session operation, the module
// linked into this program.
void WholeRoad(heurap::host::Host& host) {
    oru::objptr_t<IAntiPhishingServiceFactory> factory;
    oru::objptr_t<IAntiPhishingService> service;
    oru::objptr_t<IHttpSessionFactory> http_factory;
    oru::objptr_t<IMailSessionFactory> mail_factory;
    oru::objptr_t<IHttpSession> http;
    oru::objptr_t<IMailSession> mail;
    if (road::CreateFactory(&oruGetObjectFactory, &host.locator, &factory) < 0 ||
        factory->CreateAntiPhishingService(&host.io, service.put()) < 0 ||
        service->GetHttpSessionFactory(http_factory.put()) < 0 ||
        service->GetMailSessionFactory(mail_factory.put()) < 0 ||
        http_factory->CreateSession(AnalysisOptions(), "http://example.test/", HttpSessionParams(), http.put()) < 0 ||
        mail_factory->CreateSession(AnalysisOptions(), mail.put()) < 0) {
        return;
    }
    static const unsigned char page[] = "<form><input type=password></form>";
    Verdict verdict;
    HeuristicVerdictInfo info{false};
    UrlInfo url;
    bool white = true;
    http->AppendHtml(oru::types::range_t<const unsigned char*>{page, page + sizeof page - 1});
    http->GetVerdict(verdict);
    http->GetHeuristicVerdictInfo(info);
    mail->AddText(&host.io);
    mail->AddImage(&host.io);
    mail->AddAttachment("a.pdf", "application/pdf", &host.io);
    mail->AddUrl("http://example.test/login", url);
    mail->SetObjectOrigin("mail.example.test");
    mail->SetMessageSubject("Your account");
    mail->GetVerdict(verdict);
    mail->GetHeuristicVerdictInfo(info);
    service->GetDKIMIsWhiteDomain("example.test", &white);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One whole road first, and one exception through the module, so that
    // what the process makes once (the runtime's lazy state, the unwinder's
    // tables at the first throw) is not taken for a leak.
    heurap::host::Host host;
    WholeRoad(host);
    oru::IObjectFactory* factory = nullptr;
    {
        fuzzheap::Window window(1);
        oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &factory);
    }
    if (factory) factory->Release();
    Steps();  // makes the table
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // The facade's process-wide logger is a fresh null logger or, after the
    // module could not make one, the spare made at load: the same number of
    // blocks either way, but a run may replace one by the other. Each run
    // starts and ends on a fresh one, so that the count is exact.
    ap::set_null_trace_logger();
    const long blocks = fuzzheap::LiveBlocks();
    RunInput(bytes, size);
    ap::set_null_trace_logger();
    const long left = fuzzheap::LiveBlocks() - blocks;
    Check(left == 0, "process-heap blocks left behind: " + std::to_string(left));
    return 0;
}
