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
// Properties: no crash or sanitizer report; every result is a success with
// its out-value or a failure code with the out-value untouched; every line
// the host receives is one of the road's lines or a level-300 line behind
// the service's prefix (or, from the factory object, behind the
// construction message); no protocol fault at the tracer; and once
// everything is released the module has no live object, the host no
// reference and no block, and the process heap as many blocks as before.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "heurap_host/host.h"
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
    case oru::IObjectFactory::IID: return Kind::ObjectFactory;
    case IAntiPhishingServiceFactory::IID: return Kind::ServiceFactory;
    case IAntiPhishingService::IID: return Kind::Service;
    case IHttpSessionFactory::IID: return Kind::HttpFactory;
    case IMailSessionFactory::IID: return Kind::MailFactory;
    case IHttpSession::IID: return Kind::HttpSession;
    case IMailSession::IID: return Kind::MailSession;
    default: return Kind::Object;
    }
}

const int kCodes[] = {oru::result::NoInterface, oru::result::OutOfMemory, oru::result::NotImplemented,
                      oru::result::InvalidArgument, static_cast<int>(0x8000004bu)};
const unsigned kMaxLevels[] = {oru::ITracer::Error, oru::ITracer::Warning, oru::ITracer::Important,
                               oru::ITracer::Info, oru::ITracer::Debug};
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
            host.allocator.FailFrom(n);
            Describe("host allocations from " + std::to_string(n));
        }
        if (mask & 2) {
            const unsigned iid = data.PickValueInArray(kServices);
            const int code = data.PickValueInArray(kCodes);
            const unsigned how = data.ConsumeIntegralInRange<unsigned>(0, 3);
            Describe("lookup rule " + std::to_string(how) + " on " + std::to_string(iid) + " code " + std::to_string(code));
            switch (how) {
            case 0: host.locator.FailOneLookup(data.ConsumeIntegralInRange<std::size_t>(1, 4), code); break;
            case 1: host.locator.FailLookupsFrom(data.ConsumeIntegralInRange<std::size_t>(1, 4), code); break;
            case 2: host.locator.SetAnswer(iid, heurap::host::LookupAnswer::Fail, code,
                                           data.ConsumeIntegralInRange<std::size_t>(0, 2)); break;
            default: host.locator.SetAnswer(iid, heurap::host::LookupAnswer::SucceedWithNull, code,
                                            data.ConsumeIntegralInRange<std::size_t>(0, 2)); break;
            }
        }
        if (mask & 4) {
            const unsigned how = data.ConsumeIntegralInRange<unsigned>(0, 3);
            Describe("tracer rule " + std::to_string(how));
            switch (how) {
            case 0: host.tracer.FailPrepareMsg(data.PickValueInArray(kCodes)); break;
            case 1: host.tracer.FailPrepareMsg(0); break;
            case 2: host.tracer.SetMaxLevel(data.PickValueInArray(kMaxLevels)); break;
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

    // Runs one module call inside the process-heap window.
    template <class Call>
    int Run(const char* step, Call call) {
        const long blocks = fuzzheap::LiveBlocks();
        int code;
        {
            fuzzheap::Window window(m_heap_fail_at, m_heap_fail_later);
            code = call();
        }
        if (Verbose())
            std::fprintf(stderr, "road_fuzz: %-36s -> %#010x  (process-heap blocks %+ld, faults: %s)\n", step,
                         static_cast<unsigned>(code), fuzzheap::LiveBlocks() - blocks, m_description.c_str());
        return code;
    }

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
    std::size_t m_heap_fail_at = 0;
    bool m_heap_fail_later = false;
    std::string m_description;
};

bool IsRoadLine(const std::string& text) {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> all;
        for (const std::string& line : road::RoadLines()) all.push_back(road::kPrefix + line);
        return all;
    }();
    for (const std::string& line : lines) {
        if (text == line) return true;
    }
    return false;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// An exception line: behind the service's prefix, or (from the factory
// object, before there is a service) behind the construction message.
bool IsErrorLine(const std::string& text) {
    return StartsWith(text, road::kPrefix) || StartsWith(text, "Exception during object construction: ");
}

class Road {
public:
    explicit Road(FuzzedDataProvider& data) : m_data(data) {}

    // Releases what is left, in the order the input chooses.
    void ReleaseAll() {
        while (!m_held.empty()) Release(m_data.ConsumeIntegralInRange<std::size_t>(0, m_held.size() - 1));
    }

    heurap::host::Host host;

    void Step() {
        const unsigned op = m_data.ConsumeIntegralInRange<unsigned>(0, 7);
        if (op == 0 || m_held.empty()) {
            GetObjectFactory();
            return;
        }
        const std::size_t index = m_data.ConsumeIntegralInRange<std::size_t>(0, m_held.size() - 1);
        switch (op) {
        case 1: Release(index); return;
        case 2: Query(index); return;
        case 3: {
            Faults faults(host, m_data);
            const int code = faults.Run("oruCanUnloadModule", [] { return oruCanUnloadModule(); });
            Check(code == (m_held.empty() ? 0 : 1), "oruCanUnloadModule answered " + std::to_string(code) +
                                                        " with " + std::to_string(m_held.size()) + " objects held");
            return;
        }
        default: Use(index); return;
        }
    }

    void CheckLines() {
        const std::vector<heurap::host::TraceMessage> messages = host.tracer.Messages();
        for (const heurap::host::TraceMessage& message : messages) {
            if (IsRoadLine(message.text)) continue;
            Check(message.level == oru::ITracer::Error && IsErrorLine(message.text),
                  "a line the module may not write: [" + std::to_string(message.level) + "] " + message.text);
        }
        for (const std::string& fault : host.tracer.Faults()) Fail("tracer fault: " + fault);
        host.tracer.ClearRecords();
    }

private:
    template <class I>
    void Keep(Kind kind, int code, I* out, const char* step) {
        if (code < 0) {
            Check(out == nullptr, std::string(step) + ": a failure with an out-value");
            return;
        }
        Check(code == 0, std::string(step) + ": result " + std::to_string(code));
        Check(out != nullptr, std::string(step) + ": a success without its out-value");
        m_held.push_back({kind, out});
    }

    void CheckResult(int code, const char* step) {
        Check(code == 0 || code < 0, std::string(step) + ": result " + std::to_string(code));
    }

    std::string Text(std::size_t max) { return m_data.ConsumeRandomLengthString(max); }

    void GetObjectFactory() {
        const unsigned class_id = m_data.ConsumeIntegralInRange<unsigned>(0, 15) ? AntiPhishingFactoryClassId
                                                                                  : m_data.ConsumeIntegral<unsigned>();
        Faults faults(host, m_data);
        oru::IObjectFactory* factory = nullptr;
        const int code = faults.Run("oruGetObjectFactory", [&] { return oruGetObjectFactory(&host.locator, class_id, &factory); });
        Keep(Kind::ObjectFactory, code, factory, "oruGetObjectFactory");
    }

    void Release(std::size_t index) {
        const Held held = m_held[index];
        m_held.erase(m_held.begin() + index);
        Faults faults(host, m_data);
        faults.Run("Release", [&] { return held.object->Release(); });
    }

    void Query(std::size_t index) {
        const unsigned iid = m_data.PickValueInArray(kIids);
        Faults faults(host, m_data);
        void* out = nullptr;
        const int code = faults.Run("QueryInterface", [&] { return m_held[index].object->QueryInterface(iid, &out); });
        Keep(KindOf(iid), code, static_cast<oru::IObject*>(out), "QueryInterface");
    }

    void Use(std::size_t index) {
        const Held held = m_held[index];
        const unsigned what = m_data.ConsumeIntegralInRange<unsigned>(0, 7);
        switch (held.kind) {
        case Kind::Object: Query(index); return;
        case Kind::ObjectFactory: {
            const unsigned iid = m_data.ConsumeBool() ? IAntiPhishingServiceFactory::IID : m_data.PickValueInArray(kIids);
            Faults faults(host, m_data);
            void* out = nullptr;
            const int code = faults.Run("CreateInstance", [&] {
                return static_cast<oru::IObjectFactory*>(held.object)->CreateInstance(&host.locator, iid, &out);
            });
            Keep(KindOf(iid), code, static_cast<oru::IObject*>(out), "CreateInstance");
            return;
        }
        case Kind::ServiceFactory: {
            oru::IIO* io = what == 0 ? nullptr : &host.io;
            IAntiPhishingService* const preset = what == 1 ? road::Sentinel<IAntiPhishingService>() : nullptr;
            Faults faults(host, m_data);
            IAntiPhishingService* service = preset;
            const int code = faults.Run("CreateAntiPhishingService", [&] {
                return static_cast<IAntiPhishingServiceFactory*>(held.object)->CreateAntiPhishingService(io, &service);
            });
            if (preset) {
                Check(code < 0 && service == preset, "CreateAntiPhishingService over a set out-value");
                return;
            }
            Keep(Kind::Service, code, service, "CreateAntiPhishingService");
            return;
        }
        case Kind::Service: {
            auto* service = static_cast<IAntiPhishingService*>(held.object);
            if (what < 3) {
                Faults faults(host, m_data);
                IHttpSessionFactory* factory = nullptr;
                Keep(Kind::HttpFactory, faults.Run("GetHttpSessionFactory", [&] { return service->GetHttpSessionFactory(&factory); }), factory,
                     "GetHttpSessionFactory");
            } else if (what < 6) {
                Faults faults(host, m_data);
                IMailSessionFactory* factory = nullptr;
                Keep(Kind::MailFactory, faults.Run("GetMailSessionFactory", [&] { return service->GetMailSessionFactory(&factory); }), factory,
                     "GetMailSessionFactory");
            } else {
                const std::string domain = Text(64);
                const bool null_domain = m_data.ConsumeBool();
                const bool null_white = m_data.ConsumeBool();
                Faults faults(host, m_data);
                bool white = true;
                const int code = faults.Run("GetDKIMIsWhiteDomain", [&] {
                    return service->GetDKIMIsWhiteDomain(null_domain ? nullptr : domain.c_str(),
                                                         null_white ? nullptr : &white);
                });
                CheckResult(code, "GetDKIMIsWhiteDomain");
                if (null_white) Check(code == oru::result::InvalidArgument, "GetDKIMIsWhiteDomain without `white`");
                if (code == 0) Check(!white, "GetDKIMIsWhiteDomain answered true");
            }
            return;
        }
        case Kind::HttpFactory: {
            const std::string url = Text(200);
            Faults faults(host, m_data);
            IHttpSession* session = nullptr;
            const int code = faults.Run("IHttpSessionFactory::CreateSession", [&] {
                return static_cast<IHttpSessionFactory*>(held.object)
                    ->CreateSession(AnalysisOptions(), url.c_str(), HttpSessionParams(), &session);
            });
            Keep(Kind::HttpSession, code, session, "IHttpSessionFactory::CreateSession");
            return;
        }
        case Kind::MailFactory: {
            Faults faults(host, m_data);
            IMailSession* session = nullptr;
            const int code = faults.Run("IMailSessionFactory::CreateSession", [&] {
                return static_cast<IMailSessionFactory*>(held.object)->CreateSession(AnalysisOptions(), &session);
            });
            Keep(Kind::MailSession, code, session, "IMailSessionFactory::CreateSession");
            return;
        }
        case Kind::HttpSession: {
            auto* session = static_cast<IHttpSession*>(held.object);
            const std::string html = what == 0 ? Text(600) : std::string();
            Faults faults(host, m_data);
            int code = 0;
            if (what == 0) {
                const auto* bytes = reinterpret_cast<const unsigned char*>(html.data());
                const oru::types::range_t<const unsigned char*> range{bytes, bytes + html.size()};
                code = faults.Run("AppendHtml", [&] { return session->AppendHtml(range); });
            } else if (what < 4) {
                Verdict verdict;
                code = faults.Run("GetVerdict", [&] { return session->GetVerdict(verdict); });
            } else {
                HeuristicVerdictInfo info{false};
                code = faults.Run("GetHeuristicVerdictInfo", [&] { return session->GetHeuristicVerdictInfo(info); });
                if (code == 0) Check(info.flag, "IHttpSession::GetHeuristicVerdictInfo: flag not set");
            }
            CheckResult(code, "IHttpSession operation");
            return;
        }
        case Kind::MailSession: {
            auto* session = static_cast<IMailSession*>(held.object);
            const std::string first = Text(120);
            const std::string second = Text(40);
            Faults faults(host, m_data);
            int code = 0;
            switch (what) {
            case 0: code = faults.Run("AddText", [&] { return session->AddText(&host.io); }); break;
            case 1: code = faults.Run("AddImage", [&] { return session->AddImage(&host.io); }); break;
            case 2:
                code = faults.Run("AddAttachment", [&] { return session->AddAttachment(first.c_str(), second.c_str(), &host.io); });
                break;
            case 3: {
                UrlInfo url;
                code = faults.Run("AddUrl", [&] { return session->AddUrl(first.c_str(), url); });
                break;
            }
            case 4: code = faults.Run("SetObjectOrigin", [&] { return session->SetObjectOrigin(first.c_str()); }); break;
            case 5: code = faults.Run("SetMessageSubject", [&] { return session->SetMessageSubject(first.c_str()); }); break;
            case 6: {
                Verdict verdict;
                code = faults.Run("GetVerdict", [&] { return session->GetVerdict(verdict); });
                break;
            }
            default: {
                HeuristicVerdictInfo info{false};
                code = faults.Run("GetHeuristicVerdictInfo", [&] { return session->GetHeuristicVerdictInfo(info); });
                if (code == 0) Check(info.flag, "IMailSession::GetHeuristicVerdictInfo: flag not set");
                break;
            }
            }
            CheckResult(code, "IMailSession operation");
            return;
        }
        }
    }

    FuzzedDataProvider& m_data;
    std::vector<Held> m_held;
};

void RunInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    Road road(data);
    const heurap::host::HostCounts before = road.host.Counts();
    for (int steps = 0; steps < 48 && data.remaining_bytes() > 0; ++steps) {
        road.Step();
        road.CheckLines();
    }
    road.ReleaseAll();
    road.CheckLines();
    const heurap::host::HostCounts after = road.host.Counts();
    Check(after == before, "left behind at the host: " + heurap::host::Describe(after));
    Check(oruCanUnloadModule() == 0, "a module object alive after every release");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One whole road first, and one exception through the module, so that
    // what the process makes once (the runtime's lazy state, the unwinder's
    // tables at the first throw) is not taken for a leak.
    heurap::host::Host host;
    road::RunRoad(&oruGetObjectFactory, &host.locator, &host.io);
    oru::IObjectFactory* factory = nullptr;
    {
        fuzzheap::Window window(1);
        oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &factory);
    }
    if (factory) factory->Release();
    IsRoadLine(std::string());  // makes the golden lines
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
