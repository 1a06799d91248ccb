// A module that misbehaves in exactly one way, the one its build names with
// HEURAP_BROKEN_FAULT, and is otherwise the module of this build: it loads
// that module (HEURAP_REAL_MODULE) and hands the host's calls through, with
// its own service locator and tracer in between. So the host's road runs
// every real call and writes every real line until the faulty call, and a
// test can ask that the report before it is complete.
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "oru/interfaces/itracer.h"
#include "oru/interfaces/module_exports.h"

namespace {

enum class Fault {
    crash_in_session,          // writes through a null pointer during AppendHtml
    hang_in_session,           // never returns from AppendHtml
    keeps_reference,           // keeps a reference on the host's tracer: its first release is lost
    wrong_line,                // changes the last byte of AppendHtml's line
    overruns_buffer,           // writes past the end of the buffer of AppendHtml's line
    leaks_on_failed_lookup,    // keeps a reference on the host's locator when its lookup 5 fails
    no_object,                 // the entry says success and gives no factory
    keeps_live_object,         // once it made its factory, oruCanUnloadModule always answers "not yet"
    not_implemented,           // the factory refuses to create the service factory
    enlarges_line,             // asks for 8 more bytes before it submits AppendHtml's line
    wrong_level,               // begins the session lines at level 900, not 800
    addurl_writes_addtext,     // AddUrl's line names AddText
    wrong_line_on_a_thread,    // as wrong_line, but only on a thread other than the first to write it
    longer_line,               // submits AppendHtml's line one byte longer than it wrote
    traces_twice,              // submits AppendHtml's buffer a second time
    keeps_heap_block,          // allocates one process-heap block during AppendHtml and never frees it
    exits_mid_road,            // exits with status 0 during AppendHtml
    forks_helper,              // starts a process during AppendHtml that keeps the pipes open and lives on
    always_unloadable,         // oruCanUnloadModule always answers "yes", objects alive or not
    wrong_release_count,       // the factory object's last Release answers 1, not the 0 it leaves
    null_http_factory,         // GetHttpSessionFactory succeeds without its object
    writes_past_flag,          // GetHeuristicVerdictInfo of the HTTP session also writes the byte after the flag
    crashes_on_failed_lookup,  // crashes when its lookup 5 fails
    hangs_on_failed_lookup,    // never returns when its lookup 5 fails
    same_failure_code,         // a failed CreateAntiPhishingService returns 0x80000072 whatever the failure
    dkim_null_domain,          // GetDKIMIsWhiteDomain with a null domain returns 0x80000040
    overflows_heap_block,      // writes one byte past a process-heap block during AppendHtml (built with ASan)
    hang_on_a_thread,          // never returns from AppendHtml on the second thread to write its line, only there
};
constexpr Fault kFault = Fault::HEURAP_BROKEN_FAULT;

// The session call the faults of a session call strike: the one whose line
// names it.
constexpr char kFaultyCall[] = "AppendHtml";
// The lookup whose failure leaks_on_failed_lookup answers with a leak.
constexpr unsigned kFaultyLookup = 5;
constexpr int kNoError = 0;
constexpr int kUnexpected = static_cast<int>(0x80000040u);
constexpr int kNotImplemented = static_cast<int>(0x80000043u);
constexpr int kSameFailure = static_cast<int>(0x80000072u);
// How far overruns_buffer writes past the buffer's end.
constexpr unsigned kOverrun = 1;

bool Contains(const char* bytes, unsigned length, const char* piece) {
    const std::size_t piece_length = std::strlen(piece);
    for (unsigned at = 0; at + piece_length <= length; ++at) {
        if (std::memcmp(bytes + at, piece, piece_length) == 0) return true;
    }
    return false;
}

// A plain write through a null pointer: the sanitizers are told to let it
// fault, so that the host sees the crash a module's user sees.
__attribute__((no_sanitize("address", "thread", "undefined"))) void Crash() {
    // Both volatile: the null is read at run time, and the write through it is
    // one the optimiser may not drop.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

void Hang() {
    for (;;) pause();
}

// What keeps_heap_block keeps; volatile, since a block never read is one the
// optimiser may leave unallocated.
void* volatile g_kept_block = nullptr;

// A process that outlives the module's process, holding every descriptor it
// inherited (the host's pipes among them). It writes its process id to the
// file HEURAP_HELPER_PID_FILE names, when set.
void StartHelper() {
    int ready[2];
    if (pipe(ready) != 0) return;
    const pid_t helper = fork();
    if (helper != 0) {
        // The module goes on once the helper has said who it is.
        close(ready[1]);
        char byte = 0;
        if (helper > 0 && read(ready[0], &byte, 1) < 0) {
        }
        close(ready[0]);
        return;
    }
    close(ready[0]);
    if (const char* file = std::getenv("HEURAP_HELPER_PID_FILE")) {
        char text[32];
        const int size = std::snprintf(text, sizeof text, "%d\n", static_cast<int>(getpid()));
        std::FILE* out = std::fopen(file, "w");
        if (out != nullptr) {
            std::fwrite(text, 1, static_cast<std::size_t>(size), out);
            std::fclose(out);
        }
    }
    const char byte = 1;
    if (write(ready[1], &byte, 1) < 0) {
    }
    close(ready[1]);
    for (int i = 0; i < 600; ++i) sleep(1);
    _exit(0);
}

// One byte written past a process-heap block, through code the sanitizer
// instruments when the module is built with it.
void OverflowHeapBlock(unsigned length) {
    char* const block = static_cast<char*>(std::malloc(length));
    if (block == nullptr) return;
    volatile char* const bytes = block;
    bytes[length] = 'x';
    std::free(block);
}

// The host's tracer as the module sees it.
class Tracer final : public oru::ITracer {
public:
    void Wrap(oru::ITracer* host) { m_host = host; }

    int AddRef() override { return Host()->AddRef(); }
    int Release() override {
        if (kFault == Fault::keeps_reference && !m_lost_release.exchange(true)) {
            return 1;
        }
        return Host()->Release();
    }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::ITracer::IID) return Host()->QueryInterface(iid, out);
        *out = static_cast<oru::ITracer*>(this);
        Host()->AddRef();
        return kNoError;
    }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        if (kFault == Fault::wrong_level && *buffer == nullptr && level == oru::ITracer::Debug) level = 900;
        m_size = size;
        return Host()->PrepareMsg(level, buffer, size);
    }
    int TraceMsg(char* buffer, unsigned length) override {
        if (kFault == Fault::addurl_writes_addtext && buffer != nullptr && length + 1 <= m_size &&
            Contains(buffer, length, "AddUrl (fake)")) {
            static const char kText[] = "AddText (fake)";
            std::memcpy(buffer + length - (sizeof kText - 2), kText, sizeof kText - 1);
            ++length;
        }
        if (buffer == nullptr || !Contains(buffer, length, kFaultyCall)) return Host()->TraceMsg(buffer, length);
        Strike(buffer, length);
        if (kFault == Fault::longer_line) ++length;
        if (kFault == Fault::traces_twice) {
            char* const again = buffer;
            Host()->TraceMsg(buffer, length);
            return Host()->TraceMsg(again, length);
        }
        return Host()->TraceMsg(buffer, length);
    }

private:
    oru::ITracer* Host() const { return m_host.load(); }

    void Strike(char*& buffer, unsigned length) {
        switch (kFault) {
            case Fault::crash_in_session:
                Crash();
                break;
            case Fault::hang_in_session:
                Hang();
                break;
            case Fault::wrong_line:
                buffer[length - 1] ^= 1;
                break;
            case Fault::wrong_line_on_a_thread:
                if (!OnFirstThread()) buffer[length - 1] ^= 1;
                break;
            case Fault::hang_on_a_thread:
                if (OnSecondThread()) Hang();
                break;
            case Fault::overruns_buffer:
                std::memset(buffer + m_size, 'x', kOverrun);
                break;
            case Fault::enlarges_line:
                Host()->PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, length + 8);
                break;
            case Fault::keeps_heap_block:
                g_kept_block = std::malloc(16);
                break;
            case Fault::exits_mid_road:
                _exit(0);
            case Fault::forks_helper:
                StartHelper();
                break;
            case Fault::overflows_heap_block:
                OverflowHeapBlock(length);
                break;
            default:
                break;
        }
    }

    // Whether the calling thread is the first that wrote the faulty call's line.
    static bool OnFirstThread() {
        static std::mutex mutex;
        static std::thread::id first;
        const std::lock_guard<std::mutex> lock(mutex);
        if (first == std::thread::id()) first = std::this_thread::get_id();
        return first == std::this_thread::get_id();
    }

    // Whether the calling thread is the second that wrote the faulty call's
    // line (the first is the host's road itself, before its threads).
    static bool OnSecondThread() {
        static std::mutex mutex;
        static std::thread::id first;
        static std::thread::id second;
        const std::lock_guard<std::mutex> lock(mutex);
        const std::thread::id self = std::this_thread::get_id();
        if (first == std::thread::id()) first = self;
        if (second == std::thread::id() && self != first) second = self;
        return second == self;
    }

    // Atomic, as the fields below: the host's threads call at once.
    std::atomic<oru::ITracer*> m_host{nullptr};
    // The size asked for the buffer of the line being written (atomic: the
    // host's threads write lines at once).
    std::atomic<unsigned> m_size{0};
    std::atomic<bool> m_lost_release{false};
};

// The host's service locator as the module sees it: its tracer comes wrapped.
class Locator final : public oru::IServiceLocator {
public:
    void Wrap(oru::IServiceLocator* host) { m_host = host; }

    int AddRef() override { return m_host->AddRef(); }
    int Release() override { return m_host->Release(); }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::IServiceLocator::IID) return m_host->QueryInterface(iid, out);
        *out = static_cast<oru::IServiceLocator*>(this);
        m_host->AddRef();
        return kNoError;
    }
    int GetInterface(unsigned iid, unsigned parameter, void** out) override {
        const int result = m_host->GetInterface(iid, parameter, out);
        const unsigned lookup = ++m_lookups;
        if (result < 0 && lookup == kFaultyLookup) {
            if (kFault == Fault::leaks_on_failed_lookup) m_host->AddRef();
            if (kFault == Fault::crashes_on_failed_lookup) Crash();
            if (kFault == Fault::hangs_on_failed_lookup) Hang();
        }
        if (result >= 0 && iid == oru::ITracer::IID && *out != nullptr) {
            m_tracer.Wrap(static_cast<oru::ITracer*>(*out));
            *out = static_cast<oru::ITracer*>(&m_tracer);
        }
        return result;
    }

private:
    oru::IServiceLocator* m_host = nullptr;
    Tracer m_tracer;
    std::atomic<unsigned> m_lookups{0};
};

Locator g_locator;

// One of the module's objects as the host sees it: every call handed to the
// real object, and the wrapper free again once the real object is gone. Each
// wrapper is static (one object of its kind at a time is wrapped, others pass
// through), so that wrapping allocates nothing.
template <class Interface>
class Wrapper : public Interface {
public:
    void Wrap(Interface* real) { m_real = real; }
    bool Free() const { return m_real == nullptr; }

    int AddRef() override { return m_real->AddRef(); }
    int Release() override {
        const int count = m_real->Release();
        if (count == 0) m_real = nullptr;
        return count;
    }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != Interface::IID) return m_real->QueryInterface(iid, out);
        *out = static_cast<Interface*>(this);
        m_real->AddRef();
        return kNoError;
    }

protected:
    Interface* m_real = nullptr;
};

// The module's service as the host sees it, for the faults of its calls.
class Service final : public Wrapper<IAntiPhishingService> {
public:
    int GetHttpSessionFactory(IHttpSessionFactory** factory) override {
        const int result = m_real->GetHttpSessionFactory(factory);
        if (kFault == Fault::null_http_factory && result >= 0 && *factory != nullptr) {
            (*factory)->Release();
            *factory = nullptr;
        }
        if (kFault == Fault::writes_past_flag && result >= 0 && *factory != nullptr)
            *factory = WrapHttpFactory(*factory);
        return result;
    }
    int GetMailSessionFactory(IMailSessionFactory** factory) override { return m_real->GetMailSessionFactory(factory); }
    int GetDKIMIsWhiteDomain(const char* domain, bool* white) override {
        if (kFault == Fault::dkim_null_domain && domain == nullptr) return kUnexpected;
        return m_real->GetDKIMIsWhiteDomain(domain, white);
    }

private:
    IHttpSessionFactory* WrapHttpFactory(IHttpSessionFactory* real);
};

// The HTTP session as the host sees it (writes_past_flag).
class HttpSession final : public Wrapper<IHttpSession> {
public:
    int AppendHtml(const oru::types::range_t<const unsigned char*>& html) override { return m_real->AppendHtml(html); }
    int GetVerdict(Verdict& verdict) override { return m_real->GetVerdict(verdict); }
    int GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) override {
        const int result = m_real->GetHeuristicVerdictInfo(info);
        reinterpret_cast<volatile unsigned char*>(&info)[1] = 0x01;
        return result;
    }
};

// The HTTP session factory as the host sees it: its sessions come wrapped
// while the one wrapper is free (writes_past_flag).
class HttpSessionFactory final : public Wrapper<IHttpSessionFactory> {
public:
    int CreateSession(const AnalysisOptions& options, const char* url, const HttpSessionParams& params,
                      IHttpSession** session) override {
        return Wrapped(m_real->CreateSession(options, url, params, session), session);
    }
    int CreateSessionWithExternalDataSource(const AnalysisOptions& options, const char* url,
                                            const HttpSessionParams& params, IHttpExternalDataSource* source,
                                            IHttpSession** session) override {
        return Wrapped(m_real->CreateSessionWithExternalDataSource(options, url, params, source, session), session);
    }

private:
    int Wrapped(int result, IHttpSession** session) {
        if (result >= 0 && session != nullptr && *session != nullptr && m_session.Free()) {
            m_session.Wrap(*session);
            *session = &m_session;
        }
        return result;
    }

    HttpSession m_session;
};

HttpSessionFactory g_http_factory;

IHttpSessionFactory* Service::WrapHttpFactory(IHttpSessionFactory* real) {
    if (!g_http_factory.Free()) return real;
    g_http_factory.Wrap(real);
    return &g_http_factory;
}

// The service factory as the host sees it: its service comes wrapped while
// the one wrapper is free.
class ServiceFactory final : public Wrapper<IAntiPhishingServiceFactory> {
public:
    int CreateAntiPhishingService(oru::IIO* io, IAntiPhishingService** service) override {
        const int result = m_real->CreateAntiPhishingService(io, service);
        if (result < 0) return kFault == Fault::same_failure_code ? kSameFailure : result;
        if (service != nullptr && *service != nullptr && m_service.Free()) {
            m_service.Wrap(*service);
            *service = &m_service;
        }
        return result;
    }

private:
    Service m_service;
};

ServiceFactory g_service_factory;

// The module's factory object, handed the wrapped locator.
class Factory final : public oru::IObjectFactory {
public:
    void Wrap(oru::IObjectFactory* real) { m_real = real; }

    int AddRef() override { return m_real->AddRef(); }
    int Release() override {
        const int count = m_real->Release();
        // The last release says one is left.
        return kFault == Fault::wrong_release_count && count == 0 ? 1 : count;
    }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::IObjectFactory::IID) return m_real->QueryInterface(iid, out);
        *out = static_cast<oru::IObjectFactory*>(this);
        m_real->AddRef();
        return kNoError;
    }
    int CreateInstance(oru::IServiceLocator* locator, unsigned iid, void** out) override {
        if (kFault == Fault::not_implemented) {
            if (out != nullptr) *out = nullptr;
            return kNotImplemented;
        }
        g_locator.Wrap(locator);
        const int result = m_real->CreateInstance(locator != nullptr ? &g_locator : nullptr, iid, out);
        if (result >= 0 && iid == IAntiPhishingServiceFactory::IID && out != nullptr && *out != nullptr &&
            g_service_factory.Free()) {
            g_service_factory.Wrap(static_cast<IAntiPhishingServiceFactory*>(*out));
            *out = static_cast<IAntiPhishingServiceFactory*>(&g_service_factory);
        }
        return result;
    }

private:
    oru::IObjectFactory* m_real = nullptr;
};

Factory g_factory;
bool g_made_factory = false;

// The real module, loaded with this one and unloaded with it: what the
// loader allocates is outside the module's calls, and the host's unload takes
// both away (so that it may judge the blocks left).
class RealModule {
public:
    RealModule() : m_handle(dlopen(HEURAP_REAL_MODULE, RTLD_NOW | RTLD_LOCAL)) {}
    ~RealModule() {
        if (m_handle != nullptr) dlclose(m_handle);
    }
    RealModule(const RealModule&) = delete;
    RealModule& operator=(const RealModule&) = delete;
    void* Entry(const char* name) { return m_handle != nullptr ? dlsym(m_handle, name) : nullptr; }

private:
    void* const m_handle;
};

RealModule g_real_module;

void* RealEntry(const char* name) { return g_real_module.Entry(name); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int oruGetObjectFactory(oru::IServiceLocator* locator,
                                                                          unsigned class_id,
                                                                          oru::IObjectFactory** factory) {
    if (kFault == Fault::no_object && factory != nullptr) {
        *factory = nullptr;
        return kNoError;
    }
    const auto real = reinterpret_cast<oru::GetObjectFactoryFn>(RealEntry(oru::kGetObjectFactorySymbol));
    if (real == nullptr) return kUnexpected;
    g_locator.Wrap(locator);
    oru::IObjectFactory* made = nullptr;
    const int result = real(locator != nullptr ? &g_locator : nullptr, class_id, factory != nullptr ? &made : nullptr);
    if (result < 0 || made == nullptr) {
        if (factory != nullptr) *factory = made;
        return result;
    }
    g_factory.Wrap(made);
    g_made_factory = true;
    if (factory != nullptr) *factory = &g_factory;
    return result;
}

extern "C" __attribute__((visibility("default"))) int oruCanUnloadModule() {
    if (kFault == Fault::keeps_live_object && g_made_factory) return 1;
    if (kFault == Fault::always_unloadable) return kNoError;
    const auto real = reinterpret_cast<oru::CanUnloadModuleFn>(RealEntry(oru::kCanUnloadModuleSymbol));
    return real != nullptr ? real() : kNoError;
}
