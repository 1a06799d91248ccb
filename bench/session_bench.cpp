// The module's session road through the shared library, loaded with dlopen
// by the host library's ModuleLoader as a host loads it, each operation beside
// a hand-written baseline in the same program:
//
// - an accepted AppendHtml line (session, tagging tracer, host tracer) against
//   its floors (session_floor.h): the floor with the tagging hop, a session
//   and a prefixing tracer in a translation unit of their own copying the
//   ready-made line (33 bytes by the session, the 22-byte prefix by the
//   tracer: 55 bytes), and the bare copy of the 55 bytes without the hop;
//   and against this program's own chain of the same indirect calls copying
//   the pre-encoded line, and one converting the tag with a plain two-pass
//   loop;
// - an accepted mail AddUrl line against the accepted AppendHtml line, module
//   against module: the same statement, a tag of 14 units against 16;
// - a declined line (the host refuses level 800) against the same chain
//   ending in the refusal;
// - AddRef + Release on the session through its interface against a bare
//   atomic increment and decrement, each behind one indirect call;
// - the session call on 1, 2, 4 and 8 threads, each on its own session, and
//   CreateSession + Release on 1, 2, 4 and 8 threads sharing one service;
// - the allocations a session call makes (counted, expected 0).
//
// The host is heurap::host::QuietTracer: it accepts, records nothing and
// allocates nothing. Process-heap allocations are counted by forwarding
// malloc and its kin to the C library's own entry points; the host library
// takes its memory from those entry points directly, so only the module's,
// the benchmark's and the standard library's allocations are seen.
//
// The module is HEURAP_MODULE_PATH, or the file named by the environment
// variable HEURAP_BENCH_MODULE (to compare two builds with one program).
// On a shared machine pin to one core and compare medians of interleaved runs:
//   taskset -c 3 bench/session_bench --benchmark_repetitions=15
//     --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1
//     --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/allocator.h"
#include "heurap_host/io_stub.h"
#include "heurap_host/module_loader.h"
#include "heurap_host/quiet_tracer.h"
#include "heurap_host/service_locator.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/interfaces/module_exports.h"
#include "session_floor.h"

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {
std::atomic<std::size_t> g_heap_allocations{0};
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    g_heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    g_heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
    g_heap_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

namespace {

// The module, loaded once for the whole program and never unloaded (the
// roads below live until the process ends).
oru::GetObjectFactoryFn ModuleEntry() {
    static const oru::GetObjectFactoryFn entry = [] {
        const char* path = std::getenv("HEURAP_BENCH_MODULE");
        auto* loader = new heurap::host::ModuleLoader();
        if (!loader->Load(path && *path ? path : HEURAP_MODULE_PATH)) std::abort();
        return loader->GetObjectFactory();
    }();
    return entry;
}

// A host with the module's factory and service, made through the module's
// entry; it makes HTTP sessions on request.
class ServiceRoad {
public:
    explicit ServiceRoad(unsigned max_level) : m_tracer(max_level), m_locator(&m_allocator, &m_tracer) {
        oru::IObjectFactory* object_factory = nullptr;
        if (ModuleEntry()(&m_locator, AntiPhishingFactoryClassId, &object_factory) != 0) std::abort();
        if (object_factory->CreateInstance(&m_locator, IAntiPhishingServiceFactory::IID,
                                           reinterpret_cast<void**>(&m_factory)) != 0)
            std::abort();
        object_factory->Release();
        if (m_factory->CreateAntiPhishingService(&m_io, &m_service) != 0) std::abort();
        if (m_service->GetHttpSessionFactory(&m_sessions) != 0) std::abort();
        if (m_service->GetMailSessionFactory(&m_mail_sessions) != 0) std::abort();
    }
    ~ServiceRoad() {
        m_mail_sessions->Release();
        m_sessions->Release();
        m_service->Release();
        m_factory->Release();
    }
    ServiceRoad(const ServiceRoad&) = delete;
    ServiceRoad& operator=(const ServiceRoad&) = delete;

    IHttpSessionFactory* sessions() const { return m_sessions; }
    IHttpSession* NewSession() const {
        IHttpSession* session = nullptr;
        if (m_sessions->CreateSession(AnalysisOptions(), nullptr, HttpSessionParams(), &session) != 0) std::abort();
        return session;
    }
    IMailSession* NewMailSession() const {
        IMailSession* session = nullptr;
        if (m_mail_sessions->CreateSession(AnalysisOptions(), &session) != 0) std::abort();
        return session;
    }
    const heurap::host::Allocator& allocator() const { return m_allocator; }

private:
    heurap::host::Allocator m_allocator;
    heurap::host::QuietTracer m_tracer;
    heurap::host::ServiceLocator m_locator;
    heurap::host::IoStub m_io;
    IAntiPhishingServiceFactory* m_factory = nullptr;
    IAntiPhishingService* m_service = nullptr;
    IHttpSessionFactory* m_sessions = nullptr;
    IMailSessionFactory* m_mail_sessions = nullptr;
};

// One service road per host level, shared by every benchmark and thread.
ServiceRoad& SharedRoad(unsigned max_level) {
    static ServiceRoad* const accepting = new ServiceRoad(oru::ITracer::Debug);
    static ServiceRoad* const declining = new ServiceRoad(oru::ITracer::Info);
    return max_level == oru::ITracer::Debug ? *accepting : *declining;
}

// The hand-written chain: a session object whose virtual call writes one
// line through a prefixing wrapper into the host tracer, with the same
// indirect calls (session, wrapper and host, for PrepareMsg and TraceMsg),
// the same narrow copies and the 16-unit tag converted by a plain two-pass
// UTF-16 to UTF-8 loop.
class BaselinePrefixTracer final : public oru::ITracer {
public:
    // The prefix is given at run time, as the tagging tracer receives it.
    BaselinePrefixTracer(oru::ITracer* host, const char* prefix) : m_host(host) {
        benchmark::DoNotOptimize(prefix);
        while (prefix[m_prefix_length] && m_prefix_length < kMaxPrefix) {
            m_prefix[m_prefix_length] = prefix[m_prefix_length];
            ++m_prefix_length;
        }
    }
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int QueryInterface(unsigned, void**) override { return static_cast<int>(0x80000001u); }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        if (*buffer) *buffer -= m_prefix_length;
        const int result = m_host->PrepareMsg(level, buffer, size + m_prefix_length);
        if (result >= 0 && *buffer) *buffer += m_prefix_length;
        return result;
    }
    int TraceMsg(char* buffer, unsigned length) override {
        if (buffer) {
            buffer -= m_prefix_length;
            length += m_prefix_length;
            std::memcpy(buffer, m_prefix, m_prefix_length);
        }
        return m_host->TraceMsg(buffer, length);
    }

private:
    static constexpr unsigned kMaxPrefix = 64;
    oru::ITracer* m_host;
    char m_prefix[kMaxPrefix] = {};
    unsigned m_prefix_length = 0;
};

}  // namespace

// The baseline session interface (session_floor.h) has external linkage: in
// an anonymous namespace GCC would see every class derived from it, call the
// one override directly and so measure one indirect call fewer than the chain
// stands for.
namespace session_bench_baseline {

using session_bench_floor::BaselineSession;

class BaselineHttpSession final : public BaselineSession {
public:
    // The tag is copied in at run time, as the real session holds it, so the
    // compiler cannot fold its conversion.
    BaselineHttpSession(oru::ITracer* tracer, const char16_t* tag) : m_tracer(tracer) {
        benchmark::DoNotOptimize(tag);
        while (tag[m_tag_length] && m_tag_length < kMaxTag) {
            m_tag[m_tag_length] = tag[m_tag_length];
            ++m_tag_length;
        }
    }

    int AppendHtml(const oru::types::range_t<const unsigned char*>&) override {
        char* buffer = nullptr;
        if (m_tracer->PrepareMsg(800, &buffer, 512) != 0 || !buffer) return 0;
        unsigned length = 0;
        unsigned size = 0;
        for (unsigned i = 0; i < m_tag_length; ++i) size += Utf8Size(m_tag[i]);
        if (length + size <= 512) {
            char* out = buffer + length;
            for (unsigned i = 0; i < m_tag_length; ++i) out = Utf8Put(out, m_tag[i]);
            length += size;
        }
        length = Put(buffer, length, "AppendHtml");
        length = Put(buffer, length, " (fake)");
        m_tracer->TraceMsg(buffer, length);
        return 0;
    }

private:
    static constexpr unsigned kMaxTag = 32;

    static unsigned Utf8Size(char16_t unit) { return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3; }
    static char* Utf8Put(char* out, char16_t unit) {
        if (unit < 0x80) {
            *out++ = static_cast<char>(unit);
        } else if (unit < 0x800) {
            *out++ = static_cast<char>(0xc0 | (unit >> 6));
            *out++ = static_cast<char>(0x80 | (unit & 0x3f));
        } else {
            *out++ = static_cast<char>(0xe0 | (unit >> 12));
            *out++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3f));
            *out++ = static_cast<char>(0x80 | (unit & 0x3f));
        }
        return out;
    }
    static unsigned Put(char* buffer, unsigned length, const char* text) {
        const std::size_t n = std::strlen(text);
        if (length + n > 512) return length;
        std::memcpy(buffer + length, text, n);
        return length + static_cast<unsigned>(n);
    }

    oru::ITracer* m_tracer;
    char16_t m_tag[kMaxTag] = {};
    unsigned m_tag_length = 0;
};

// The same chain copying the line's 33 bytes already encoded.
class BaselineCopySession final : public BaselineSession {
public:
    explicit BaselineCopySession(oru::ITracer* tracer) : m_tracer(tracer) {}

    int AppendHtml(const oru::types::range_t<const unsigned char*>&) override {
        char* buffer = nullptr;
        if (m_tracer->PrepareMsg(800, &buffer, 512) != 0 || !buffer) return 0;
        static const char kLine[] = "heurap.fk.http: AppendHtml (fake)";
        std::memcpy(buffer, kLine, sizeof kLine - 1);
        m_tracer->TraceMsg(buffer, sizeof kLine - 1);
        return 0;
    }

private:
    oru::ITracer* m_tracer;
};

// A counted object at the cost of its atomic: each operation one indirect
// call and one atomic update, with the object model's memory orders.
struct BaselineCounted {
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    ~BaselineCounted() = default;
};

class BaselineAtomicPair final : public BaselineCounted {
public:
    int AddRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    int Release() override {
        const int count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count == 0) std::abort();  // never reached: the benchmark holds a reference
        return count;
    }

private:
    std::atomic<int> m_count{1};
};

}  // namespace session_bench_baseline

namespace {

using session_bench_baseline::BaselineAtomicPair;
using session_bench_baseline::BaselineCopySession;
using session_bench_baseline::BaselineCounted;
using session_bench_baseline::BaselineHttpSession;
using session_bench_floor::BaselineSession;

const oru::types::range_t<const unsigned char*> kEmptyPage{nullptr, nullptr};
const char kUrl[] = "http://example.test/";

// Times `call(session)` on a session of this thread's own, from the shared
// service; counts the allocations of either heap the calls make.
template <class Session, class Call>
void TimeSessionCalls(benchmark::State& state, const ServiceRoad& road, Session* session, Call call) {
    const std::size_t heap_before = g_heap_allocations.load();
    const std::size_t host_before = road.allocator().AllocateCalls();
    for (auto _ : state) {
        benchmark::DoNotOptimize(session);
        benchmark::DoNotOptimize(call(session));
    }
    const std::size_t heap = g_heap_allocations.load() - heap_before;
    const std::size_t host = road.allocator().AllocateCalls() - host_before;
    session->Release();
    if (state.threads() != 1) return;
    const double calls = static_cast<double>(state.iterations());
    state.counters["heap_allocs_per_call"] = static_cast<double>(heap) / calls;
    state.counters["host_allocs_per_call"] = static_cast<double>(host) / calls;
    // A session call must allocate nothing, from either heap.
    if (heap != 0 || host != 0) state.SkipWithError("a session call allocated memory");
}

void RealRoad(benchmark::State& state, unsigned max_level) {
    ServiceRoad& road = SharedRoad(max_level);
    TimeSessionCalls(state, road, road.NewSession(),
                     [](IHttpSession* session) { return session->AppendHtml(kEmptyPage); });
}

void MailRoad(benchmark::State& state) {
    ServiceRoad& road = SharedRoad(oru::ITracer::Debug);
    UrlInfo info;
    TimeSessionCalls(state, road, road.NewMailSession(),
                     [&info](IMailSession* session) { return session->AddUrl(kUrl, info); });
}

void ChainBaseline(benchmark::State& state, unsigned max_level, bool pre_encoded) {
    heurap::host::QuietTracer host(max_level);
    BaselinePrefixTracer wrapper(&host, "anti_phishing_service\t");
    BaselineHttpSession converting(&wrapper, u"heurap.fk.http: ");
    BaselineCopySession copying(&wrapper);
    BaselineSession* session = pre_encoded ? static_cast<BaselineSession*>(&copying) : &converting;
    for (auto _ : state) {
        benchmark::DoNotOptimize(session);
        benchmark::DoNotOptimize(session->AppendHtml(kEmptyPage));
    }
}

// A floor of session_floor.h over a host that accepts.
void Floor(benchmark::State& state, BaselineSession* (*make)(oru::ITracer*)) {
    static heurap::host::QuietTracer host(oru::ITracer::Debug);
    BaselineSession* const session = make(&host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(session);
        benchmark::DoNotOptimize(session->AppendHtml(kEmptyPage));
    }
}

void BM_AppendHtml_Road(benchmark::State& state) { RealRoad(state, oru::ITracer::Debug); }
void BM_AddUrl_Road(benchmark::State& state) { MailRoad(state); }
void BM_AppendHtml_HopFloor(benchmark::State& state) { Floor(state, session_bench_floor::NewHopFloor); }
void BM_AppendHtml_BareFloor(benchmark::State& state) { Floor(state, session_bench_floor::NewBareFloor); }
void BM_AppendHtml_CopyChain(benchmark::State& state) { ChainBaseline(state, oru::ITracer::Debug, true); }
void BM_AppendHtml_TwoPassChain(benchmark::State& state) { ChainBaseline(state, oru::ITracer::Debug, false); }
void BM_AppendHtmlDeclined_Road(benchmark::State& state) { RealRoad(state, oru::ITracer::Info); }
void BM_AppendHtmlDeclined_Chain(benchmark::State& state) { ChainBaseline(state, oru::ITracer::Info, true); }

BENCHMARK(BM_AppendHtml_HopFloor);
BENCHMARK(BM_AppendHtml_BareFloor);
BENCHMARK(BM_AddUrl_Road);
BENCHMARK(BM_AppendHtml_CopyChain);
BENCHMARK(BM_AppendHtml_TwoPassChain);
BENCHMARK(BM_AppendHtml_Road);
BENCHMARK(BM_AppendHtmlDeclined_Chain);
BENCHMARK(BM_AppendHtmlDeclined_Road);
BENCHMARK(BM_AppendHtml_Road)
    ->Name("BM_AppendHtml_RoadThreads")
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();

void BM_AddRefRelease_Session(benchmark::State& state) {
    IHttpSession* session = SharedRoad(oru::ITracer::Debug).NewSession();
    benchmark::DoNotOptimize(session);
    for (auto _ : state) {
        session->AddRef();
        session->Release();
    }
    session->Release();
}
BENCHMARK(BM_AddRefRelease_Session);

void BM_AddRefRelease_BareAtomicPair(benchmark::State& state) {
    BaselineAtomicPair pair;
    BaselineCounted* object = &pair;
    benchmark::DoNotOptimize(object);
    for (auto _ : state) {
        object->AddRef();
        object->Release();
    }
}
BENCHMARK(BM_AddRefRelease_BareAtomicPair);

// CreateSession and the session's last Release, every thread on the one
// shared service (its counts and the live-object count are shared).
void BM_CreateSession(benchmark::State& state) {
    ServiceRoad& road = SharedRoad(oru::ITracer::Info);
    IHttpSessionFactory* sessions = road.sessions();
    for (auto _ : state) {
        IHttpSession* session = nullptr;
        sessions->CreateSession(AnalysisOptions(), nullptr, HttpSessionParams(), &session);
        benchmark::DoNotOptimize(session);
        session->Release();
    }
}
BENCHMARK(BM_CreateSession)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime();

}  // namespace
