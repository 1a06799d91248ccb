// A module that misbehaves in exactly one way, the one its build names with
// HEURAP_BROKEN_FAULT, and is otherwise the module of this build: it loads
// that module (HEURAP_REAL_MODULE) and hands the host's calls through, with
// its own service locator and tracer in between. So the host's road runs
// every real call and writes every real line until the faulty call, and a
// test can ask that the report before it is complete.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "oru/interfaces/module_exports.h"
#include "oru/interfaces/itracer.h"

namespace {

enum class Fault {
    crash_in_session,        // writes through a null pointer during AppendHtml
    hang_in_session,         // never returns from AppendHtml
    keeps_reference,         // keeps a reference on the host's tracer: its first release is lost
    wrong_line,              // changes the last byte of AppendHtml's line
    overruns_buffer,         // writes past the end of the buffer of AppendHtml's line
    leaks_on_failed_lookup,  // keeps a reference on the host's locator when its lookup 5 fails
    no_object,               // the entry says success and gives no factory
    keeps_live_object,       // once it made its factory, oruCanUnloadModule always answers "not yet"
    not_implemented,         // the factory refuses to create the service factory
    enlarges_line,           // asks for 8 more bytes before it submits AppendHtml's line
    wrong_level,             // begins the session lines at level 900, not 800
    addurl_writes_addtext,   // AddUrl's line names AddText
    wrong_line_on_a_thread,  // as wrong_line, but only on a thread other than the first to write it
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
// How far overruns_buffer writes past the buffer's end.
constexpr unsigned kOverrun = 4;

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
        if (buffer != nullptr && Contains(buffer, length, kFaultyCall)) Strike(buffer, length);
        return Host()->TraceMsg(buffer, length);
    }

private:
    oru::ITracer* Host() const { return m_host.load(); }

    void Strike(char*& buffer, unsigned length) {
        switch (kFault) {
        case Fault::crash_in_session: Crash(); break;
        case Fault::hang_in_session: Hang(); break;
        case Fault::wrong_line: buffer[length - 1] ^= 1; break;
        case Fault::wrong_line_on_a_thread:
            if (!OnFirstThread()) buffer[length - 1] ^= 1;
            break;
        case Fault::overruns_buffer: std::memset(buffer + m_size, 'x', kOverrun); break;
        case Fault::enlarges_line: Host()->PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, length + 8); break;
        default: break;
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
        if (kFault == Fault::leaks_on_failed_lookup && result < 0 && lookup == kFaultyLookup) m_host->AddRef();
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

// The module's factory object, handed the wrapped locator.
class Factory final : public oru::IObjectFactory {
public:
    void Wrap(oru::IObjectFactory* real) { m_real = real; }

    int AddRef() override { return m_real->AddRef(); }
    int Release() override { return m_real->Release(); }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::IObjectFactory::IID) return m_real->QueryInterface(iid, out);
        *out = static_cast<oru::IObjectFactory*>(this);
        m_real->AddRef();
        return kNoError;
    }
    int CreateInstance(oru::IServiceLocator* locator, unsigned iid, void** out) override {
        if (kFault == Fault::not_implemented) {
            *out = nullptr;
            return kNotImplemented;
        }
        g_locator.Wrap(locator);
        return m_real->CreateInstance(locator != nullptr ? &g_locator : nullptr, iid, out);
    }

private:
    oru::IObjectFactory* m_real = nullptr;
};

Factory g_factory;
bool g_made_factory = false;

void* RealEntry(const char* name) {
    static void* const module = dlopen(HEURAP_REAL_MODULE, RTLD_NOW | RTLD_LOCAL);
    return module != nullptr ? dlsym(module, name) : nullptr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int oruGetObjectFactory(oru::IServiceLocator* locator,
                                                                         unsigned class_id,
                                                                         oru::IObjectFactory** factory) {
    if (kFault == Fault::no_object) {
        *factory = nullptr;
        return kNoError;
    }
    const auto real = reinterpret_cast<oru::GetObjectFactoryFn>(RealEntry(oru::kGetObjectFactorySymbol));
    if (real == nullptr) return kUnexpected;
    g_locator.Wrap(locator);
    oru::IObjectFactory* made = nullptr;
    const int result = real(locator != nullptr ? &g_locator : nullptr, class_id, &made);
    if (result < 0 || made == nullptr) {
        *factory = made;
        return result;
    }
    g_factory.Wrap(made);
    g_made_factory = true;
    *factory = &g_factory;
    return result;
}

extern "C" __attribute__((visibility("default"))) int oruCanUnloadModule() {
    if (kFault == Fault::keeps_live_object && g_made_factory) return 1;
    const auto real = reinterpret_cast<oru::CanUnloadModuleFn>(RealEntry(oru::kCanUnloadModuleSymbol));
    return real != nullptr ? real() : kNoError;
}
