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
// Its calls are the road table's steps (heurap_road): the creations, the
// session operations, the careless host's calls and the releases, each made
// on an object the input picks among those held, with the input's bytes as
// the page, the URL and the message's pieces; to them it adds what the table
// does not call (any class id, any interface id, a query of every object,
// an HTTP session over an external data source). Every call is held to the
// table's rule for it (heurap_road/call_oracle.h): without a fault its exact
// result and golden lines, under a fault a prefix of them and, only on
// failure, the contract's one level-300 line and a code the fault explains.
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
#include "trace/trace.h"

namespace {

using heurap::host::RoadObject;

struct Held {
    // RoadObject::Module: an object known only as oru::IObject (a query's
    // answer for an interface the road holds nothing by).
    RoadObject kind;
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

// The road table, whose steps the fuzzer makes and whose rules it holds
// every call to.
const std::vector<heurap::host::RoadStep>& Steps() {
    static const std::vector<heurap::host::RoadStep> steps = heurap::host::RoadSteps(heurap::host::ModuleGoldenLines());
    return steps;
}

// The table's steps on `kind` the fuzzer takes as they are: creations, the
// sessions' operations, the careless host's calls, the DKIM queries; for an
// object, also its release. The table's queries are left out: they hold the
// road's own count of the factory object, and the fuzzer queries every
// object with every id itself.
std::vector<const heurap::host::RoadStep*> StepsOn(RoadObject kind, bool release) {
    std::vector<const heurap::host::RoadStep*> found;
    for (const heurap::host::RoadStep& step : Steps()) {
        if (step.on == kind && step.release == release && step.call != "QueryInterface") found.push_back(&step);
    }
    if (found.empty()) Fail(std::string("the road table has no step on ") + heurap::host::ObjectId(kind));
    return found;
}

// The table's calls of the entry point that makes the factory object.
const std::vector<const heurap::host::RoadStep*>& EntrySteps() {
    static const std::vector<const heurap::host::RoadStep*> entries = [] {
        std::vector<const heurap::host::RoadStep*> found;
        for (const heurap::host::RoadStep* step : StepsOn(RoadObject::Module, false)) {
            if (step->call == "oruGetObjectFactory") found.push_back(step);
        }
        return found;
    }();
    return entries;
}

// The rule of the table's step `call` on `kind` that gives `result`, for a
// call of the fuzzer's own (any class id, any interface id); without one,
// the first such step's with that result and no line.
heurap::host::CallRule RuleOf(RoadObject kind, const std::string& call, int result) {
    const heurap::host::RoadStep* first = nullptr;
    for (const heurap::host::RoadStep& step : Steps()) {
        if (step.on != kind || step.call != call) continue;
        if (step.result == result) return step.Rule();
        if (first == nullptr) first = &step;
    }
    if (first == nullptr) Fail(std::string("the road table has no step ") + heurap::host::ObjectId(kind) + "." + call);
    heurap::host::CallRule rule = first->Rule();
    rule.success = result;
    rule.lines.clear();
    return rule;
}

class Road {
public:
    explicit Road(FuzzedDataProvider& data) : host(m_road_host.host), m_data(data) {
        m_settings.check = true;
        m_road_host.loader.UseLinked(&oruGetObjectFactory, &oruCanUnloadModule);
    }

    // Releases what is left, in the order the input chooses.
    void ReleaseAll() {
        while (!m_held.empty()) Release(m_data.ConsumeIntegralInRange<std::size_t>(0, m_held.size() - 1));
    }

    void Step() {
        const unsigned op = m_data.ConsumeIntegralInRange<unsigned>(0, 7);
        if (op == 0 || m_held.empty()) {
            Entry();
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
                faults.Run("oruCanUnloadModule", RuleOf(RoadObject::Module, "oruCanUnloadModule", answer),
                           [] { return oruCanUnloadModule(); });
                return;
            }
            default:
                Use(index);
                return;
        }
    }

private:
    // The road's host; its loader gives the entry points linked in.
    heurap::host::RoadHost m_road_host{oru::ITracer::Debug};

public:
    heurap::host::Host& host;

private:
    std::string Text(std::size_t max) { return m_data.ConsumeRandomLengthString(max); }

    // Keeps what a call of the fuzzer's own handed out: a success must hand
    // out its object, a failure must leave the out-value null.
    void Keep(RoadObject kind, int code, oru::IObject* out, const char* step, bool quiet) {
        if (code < 0) {
            Check(out == nullptr, std::string(step) + ": a failure with an out-value");
            return;
        }
        Check(out != nullptr, std::string(step) + ": a success without its out-value");
        m_held.push_back({kind, out, quiet});
    }

    // Runs one of the table's steps on `held` (null for the entry points),
    // with the input's bytes as the page, the URL and the message's pieces,
    // and keeps the object it creates.
    void Run(const heurap::host::RoadStep& step, const Held* held) {
        heurap::host::RoadSettings settings = m_settings;
        settings.page_path = Text(200);
        heurap::host::RoadInput input;
        heurap::host::MailMessage& message = input.message;
        message.text.present = m_data.ConsumeBool();
        message.image.present = m_data.ConsumeBool();
        message.attachment.present = m_data.ConsumeBool();
        message.attachment.name = Text(40);
        message.attachment.content_type = Text(40);
        message.url = Text(120);
        message.origin = Text(80);
        message.subject = Text(80);
        message.domain = Text(64);
        input.page = Text(600);
        heurap::host::RoadState state(settings, input, m_road_host);
        if (held != nullptr) state.Held(step.on) = held->object;
        if (step.before) step.before(state);
        int code;
        bool null_lookup;
        {
            Faults faults(host, m_data);
            faults.Quiet(held != nullptr && held->quiet);
            state.handed = nullptr;
            // A release's count is the object's own affair here: the fuzzer
            // holds any number of handles.
            code = faults.Run(step.call.c_str(), step.Rule(), [&] {
                const int result = step.run(state);
                return step.release ? 0 : result;
            });
            null_lookup = faults.NullLookup();
        }
        const std::string id = std::string(step.Object()) + "." + step.call;
        if (step.HandsOut()) {
            Check((code >= 0) == (state.handed != nullptr),
                  id + (code >= 0 ? ": a success without its out-value" : ": a failure with an out-value"));
        }
        if (step.then) step.then(state, code);
        Check(state.Unreported().empty(), id + ": " + state.Unreported());
        step.Keep(state, code);
        if (step.creates != RoadObject::Module && code >= 0) {
            m_held.push_back({step.creates, state.handed, (held != nullptr && held->quiet) || null_lookup});
        }
    }

    template <class T>
    const T& Pick(const std::vector<T>& from) {
        return from[m_data.ConsumeIntegralInRange<std::size_t>(0, from.size() - 1)];
    }

    // The entry point: one of the table's calls of it, or any class id.
    void Entry() {
        if (m_data.ConsumeIntegralInRange<unsigned>(0, 15) != 0) {
            Run(*Pick(EntrySteps()), nullptr);
            return;
        }
        const unsigned class_id = m_data.ConsumeIntegral<unsigned>();
        const bool served = class_id == AntiPhishingFactoryClassId;
        Faults faults(host, m_data);
        oru::IObjectFactory* factory = nullptr;
        const int code = faults.Run(
            "oruGetObjectFactory",
            RuleOf(RoadObject::Module, "oruGetObjectFactory", served ? oru::result::Ok : oru::result::NotImplemented),
            [&] { return oruGetObjectFactory(&host.locator, class_id, &factory); });
        Keep(RoadObject::Factory, code, factory, "oruGetObjectFactory", faults.NullLookup());
    }

    void Release(std::size_t index) {
        const Held held = m_held[index];
        m_held.erase(m_held.begin() + index);
        if (held.kind != RoadObject::Module) {
            Run(*StepsOn(held.kind, true).front(), &held);
            return;
        }
        Faults faults(host, m_data);
        faults.Quiet(held.quiet);
        faults.Run("Release", StepsOn(RoadObject::Factory, true).front()->Rule(), [&] {
            held.object->Release();
            return 0;
        });
    }

    // Any interface of any object; its rule the table's query's.
    void Query(std::size_t index) {
        const unsigned iid = m_data.PickValueInArray(kIids);
        Faults faults(host, m_data);
        faults.Quiet(m_held[index].quiet);
        void* out = nullptr;
        int answered = oru::result::NoInterface;
        const int code =
            faults.Run("QueryInterface", RuleOf(RoadObject::Factory, "QueryInterface", oru::result::Ok), [&] {
                answered = m_held[index].object->QueryInterface(iid, &out);
                // An interface the object does not answer is its one other result.
                return answered == oru::result::NoInterface ? 0 : answered;
            });
        if (code == 0 && answered == oru::result::NoInterface) {
            Check(out == nullptr, "QueryInterface: an unanswered interface with an out-value");
            return;
        }
        Keep(heurap::host::ObjectOf(iid), answered, static_cast<oru::IObject*>(out), "QueryInterface",
             m_held[index].quiet);
    }

    // A call on a held object: one of the table's steps on its kind, or one
    // of the calls the table does not make (CreateInstance of any
    // interface, an HTTP session over an external data source).
    void Use(std::size_t index) {
        const Held held = m_held[index];
        if (held.kind == RoadObject::Module) {
            Query(index);
            return;
        }
        const unsigned own = m_data.ConsumeIntegralInRange<unsigned>(0, 7);
        if (own == 0 && held.kind == RoadObject::Factory) {
            const unsigned iid = m_data.PickValueInArray(kIids);
            const bool served = iid == IAntiPhishingServiceFactory::IID || iid == oru::IObject::IID;
            Faults faults(host, m_data);
            faults.Quiet(held.quiet);
            void* out = nullptr;
            const int code = faults.Run(
                "CreateInstance",
                RuleOf(RoadObject::Factory, "CreateInstance", served ? oru::result::Ok : oru::result::NoInterface),
                [&] {
                    return static_cast<oru::IObjectFactory*>(held.object)->CreateInstance(&host.locator, iid, &out);
                });
            Keep(heurap::host::ObjectOf(iid), code, static_cast<oru::IObject*>(out), "CreateInstance",
                 held.quiet || faults.NullLookup());
            return;
        }
        if (own == 0 && held.kind == RoadObject::HttpFactory) {
            const std::string url = Text(200);
            Faults faults(host, m_data);
            faults.Quiet(held.quiet);
            IHttpSession* session = nullptr;
            const int code =
                faults.Run("CreateSessionWithExternalDataSource",
                           RuleOf(RoadObject::HttpFactory, "CreateSession", oru::result::Ok), [&] {
                               return static_cast<IHttpSessionFactory*>(held.object)
                                   ->CreateSessionWithExternalDataSource(AnalysisOptions(), url.c_str(),
                                                                         HttpSessionParams(), nullptr, &session);
                           });
            Keep(RoadObject::HttpSession, code, session, "CreateSessionWithExternalDataSource",
                 held.quiet || faults.NullLookup());
            return;
        }
        Run(*Pick(StepsOn(held.kind, false)), &held);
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

// One whole road of the table, misuse included, the module linked into this
// program.
void WholeRoad() {
    heurap::host::RoadSettings settings;
    settings.misuse = true;
    heurap::host::RoadHost road_host(oru::ITracer::Debug);
    road_host.loader.UseLinked(&oruGetObjectFactory, &oruCanUnloadModule);
    heurap::host::RoadInput input;
    input.page = "<form><input type=password></form>";
    input.message.text.present = input.message.image.present = input.message.attachment.present = true;
    heurap::host::RoadState state(settings, input, road_host);
    for (const heurap::host::RoadStep& step : Steps()) {
        if (!step.RunsOn(state)) continue;
        if (step.before) step.before(state);
        state.handed = nullptr;
        const int code = step.run(state);
        step.Keep(state, code);
        if (step.then) step.then(state, code);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One whole road first, and one exception through the module, so that
    // what the process makes once (the runtime's lazy state, the unwinder's
    // tables at the first throw) is not taken for a leak.
    WholeRoad();
    EntrySteps();  // made once
    heurap::host::Host host;
    oru::IObjectFactory* factory = nullptr;
    {
        fuzzheap::Window window(1);
        oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &factory);
    }
    if (factory) factory->Release();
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
