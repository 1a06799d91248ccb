// A minimal host for the anti-phishing module, written against the installed
// interface headers (and the host library's result text): it serves an allocator and a tracer through a
// service locator, loads the module, creates the service factory and the
// service, analyses one page in an HTTP session and asks for its verdicts,
// answers the module's level query, releases everything and
// unloads the module once it says it may be unloaded.
//
// Usage: minimal_host [MODULE]   (default: the module the package installed)
// Exit status 0 when every call succeeded and the module kept nothing.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/result_text.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iio.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/itracer.h"
#include "oru/interfaces/module_exports.h"
#include "oru/result_codes.h"
#include "oru/types/range.h"

namespace {

// The host's objects live as long as the host: reference counts are kept so
// that the host can see whether the module gave back every reference.
struct Counted {
    int references = 0;
};

// The heap the module's objects are made from.
struct Allocator final : oru::IAllocator, Counted {
    int AddRef() override { return ++references; }
    int Release() override { return --references; }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::IAllocator::IID) {
            *out = nullptr;
            return oru::result::NoInterface;
        }
        *out = static_cast<oru::IAllocator*>(this);
        AddRef();
        return oru::result::Ok;
    }
    void* Allocate(std::size_t size) override { return std::malloc(size == 0 ? 1 : size); }
    void* Reallocate(void* block, std::size_t size) override { return std::realloc(block, size); }
    void Free(void* block) override { std::free(block); }
};

// Prints every line the module traces at or below kHighestLevel, and offers
// that level through ITraceLevelQuery. Buffers come from malloc; an
// enlargement reallocates, which keeps the content.
constexpr unsigned kHighestLevel = oru::ITracer::Debug;

struct Tracer;

// The tracer's second interface, for a module that asks the host's tracer
// for the highest level it wants (this module asks its own tagging tracer,
// which does not pass the question on; see the integrator's guide). A
// separate sub-object, so that each interface has its own table; it shares
// the tracer's count.
struct LevelQuery final : ITraceLevelQuery {
    explicit LevelQuery(Tracer& t) : tracer(t) {}
    int AddRef() override;
    int Release() override;
    int QueryInterface(unsigned iid, void** out) override;
    int Reserved0() override { return oru::result::NotImplemented; }
    int Reserved1() override { return oru::result::NotImplemented; }
    int Reserved2() override { return oru::result::NotImplemented; }
    int GetTraceLevel(int* level) override {
        if (level == nullptr) return oru::result::InvalidArgument;
        *level = static_cast<int>(kHighestLevel);
        return oru::result::Ok;
    }
    Tracer& tracer;
};

struct Tracer final : oru::ITracer, Counted {
    int AddRef() override { return ++references; }
    int Release() override { return --references; }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid == oru::IObject::IID || iid == oru::ITracer::IID) {
            *out = static_cast<oru::ITracer*>(this);
        } else if (iid == ITraceLevelQuery::IID) {
            *out = static_cast<ITraceLevelQuery*>(&level_query);
        } else {
            *out = nullptr;
            return oru::result::NoInterface;
        }
        AddRef();
        return oru::result::Ok;
    }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        if (*buffer == nullptr && level > kHighestLevel) return oru::result::False;
        if (*buffer != nullptr && level != oru::ITracer::BufferEnlarge) return oru::result::InvalidArgument;
        void* block = std::realloc(*buffer, size == 0 ? 1 : size);
        if (block == nullptr) return oru::result::OutOfMemory;  // the old buffer stays valid
        *buffer = static_cast<char*>(block);
        // The level comes with PrepareMsg only; TraceMsg needs it to print.
        if (level != oru::ITracer::BufferEnlarge) current_level = level;
        return oru::result::Ok;
    }
    int TraceMsg(char* buffer, unsigned length) override {
        if (buffer == nullptr) return oru::result::InvalidArgument;
        std::printf("  trace [%u] ", current_level);
        for (unsigned i = 0; i < length; ++i) {
            if (buffer[i] == '\t') {
                std::fputs("\\t", stdout);
            } else {
                std::putchar(buffer[i]);
            }
        }
        std::putchar('\n');
        std::free(buffer);
        return oru::result::Ok;
    }
    unsigned current_level = 0;  // this host traces from one thread only
    LevelQuery level_query{*this};
};

int LevelQuery::AddRef() { return tracer.AddRef(); }
int LevelQuery::Release() { return tracer.Release(); }
int LevelQuery::QueryInterface(unsigned iid, void** out) { return tracer.QueryInterface(iid, out); }

// Hands out the allocator and the tracer.
struct ServiceLocator final : oru::IServiceLocator, Counted {
    ServiceLocator(Allocator* a, Tracer* t) : allocator(a), tracer(t) {}
    int AddRef() override { return ++references; }
    int Release() override { return --references; }
    int QueryInterface(unsigned iid, void** out) override {
        if (iid != oru::IObject::IID && iid != oru::IServiceLocator::IID) {
            *out = nullptr;
            return oru::result::NoInterface;
        }
        *out = static_cast<oru::IServiceLocator*>(this);
        AddRef();
        return oru::result::Ok;
    }
    int GetInterface(unsigned iid, unsigned, void** out) override {
        if (out == nullptr) return oru::result::InvalidArgument;
        *out = nullptr;
        if (iid == oru::IAllocator::IID) {
            *out = static_cast<oru::IAllocator*>(allocator);
        } else if (iid == oru::ITracer::IID) {
            *out = static_cast<oru::ITracer*>(tracer);
        } else {
            return oru::result::NoInterface;
        }
        static_cast<oru::IObject*>(*out)->AddRef();
        return oru::result::Ok;
    }
    Allocator* allocator;
    Tracer* tracer;
};

// The data object a service is created for; the module never calls it.
struct Io final : oru::IIO {
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int QueryInterface(unsigned, void** out) override {
        *out = nullptr;
        return oru::result::NoInterface;
    }
};

// Prints a call's result as "0x80000041 (Out of memory)"; true on success.
bool Report(const char* call, int code) {
    std::printf("%s -> %s\n", call, heurap::host::ResultText(code).c_str());
    return !oru::result::IsFailure(code);
}

}  // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : HEURAP_MODULE_FILE;
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "minimal_host: cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    auto get_factory = reinterpret_cast<oru::GetObjectFactoryFn>(dlsym(module, oru::kGetObjectFactorySymbol));
    auto can_unload = reinterpret_cast<oru::CanUnloadModuleFn>(dlsym(module, oru::kCanUnloadModuleSymbol));
    if (get_factory == nullptr || can_unload == nullptr) {
        std::fprintf(stderr, "minimal_host: %s lacks its entry points\n", path);
        dlclose(module);
        return 1;
    }
    std::printf("loaded %s\n", path);

    Allocator allocator;
    Tracer tracer;
    ServiceLocator locator(&allocator, &tracer);
    Io io;
    bool ok = true;
    {
        oru::IObjectFactory* factory = nullptr;
        ok = Report("oruGetObjectFactory(0xd0ffbc1e)", get_factory(&locator, AntiPhishingFactoryClassId, &factory));
        void* object = nullptr;
        if (ok) {
            ok = Report("CreateInstance(IAntiPhishingServiceFactory)",
                        factory->CreateInstance(&locator, IAntiPhishingServiceFactory::IID, &object));
        }
        auto* service_factory = static_cast<IAntiPhishingServiceFactory*>(ok ? object : nullptr);
        IAntiPhishingService* service = nullptr;
        if (ok) ok = Report("CreateAntiPhishingService", service_factory->CreateAntiPhishingService(&io, &service));
        IHttpSessionFactory* sessions = nullptr;
        if (ok) ok = Report("GetHttpSessionFactory", service->GetHttpSessionFactory(&sessions));
        IHttpSession* session = nullptr;
        if (ok) {
            ok = Report("CreateSession", sessions->CreateSession(AnalysisOptions{}, "http://example.test/login",
                                                                 HttpSessionParams{}, &session));
        }
        if (ok) {
            static const char kPage[] = "<form><input type=\"password\" name=\"p\"></form>";
            const auto* begin = reinterpret_cast<const unsigned char*>(kPage);
            ok = Report("AppendHtml", session->AppendHtml(oru::types::range_t<const unsigned char*>{
                                          begin, begin + std::strlen(kPage)}));
        }
        if (ok) {
            Verdict verdict{};
            ok = Report("GetVerdict", session->GetVerdict(verdict));
        }
        if (ok) {
            HeuristicVerdictInfo info{};
            ok = Report("GetHeuristicVerdictInfo", session->GetHeuristicVerdictInfo(info));
            // The one value a stub session gives its caller: the leading flag.
            if (ok && !info.flag) {
                std::fprintf(stderr, "minimal_host: GetHeuristicVerdictInfo left the flag false\n");
                ok = false;
            }
        }
        // Every pointer the module handed out carries one reference.
        if (session != nullptr) session->Release();
        if (sessions != nullptr) sessions->Release();
        if (service != nullptr) service->Release();
        if (service_factory != nullptr) service_factory->Release();
        if (factory != nullptr) factory->Release();
    }

    const int unload = can_unload();
    ok = Report("oruCanUnloadModule", unload) && ok;
    if (unload != oru::result::Ok) {
        std::fprintf(stderr, "minimal_host: the module still has live objects; not unloading it\n");
        return 1;
    }
    if (allocator.references != 0 || tracer.references != 0 || locator.references != 0) {
        std::fprintf(stderr, "minimal_host: the module kept references (allocator %d, tracer %d, locator %d)\n",
                     allocator.references, tracer.references, locator.references);
        ok = false;
    }
    if (dlclose(module) != 0) {
        std::fprintf(stderr, "minimal_host: cannot unload %s: %s\n", path, dlerror());
        return 1;
    }
    std::printf("unloaded\n");
    return ok ? 0 : 1;
}
