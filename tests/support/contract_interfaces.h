// The interfaces between a host and a module declared once more, in their
// published slot order and without the module's headers, for the tests that
// prove the module keeps that order: a host object written on these
// declarations receives the module's calls in the slots the module's own
// headers chose, so two operations swapped there land in the wrong one.
// Each interface starts with AddRef, Release and QueryInterface and has no
// virtual destructor.
#pragma once

#include <cstddef>

// A call through these declarations reaches an object whose dynamic type the
// caller's declarations do not know, which is the point, and which the
// sanitizer build's vptr check (UndefinedBehaviorSanitizer, always built
// with AddressSanitizer here) stops as a type mismatch. The tests skip there.
#if defined(__SANITIZE_ADDRESS__)
#define HEURAP_CONTRACT_CALLS_CHECKED_BY_VPTR 1
#else
#define HEURAP_CONTRACT_CALLS_CHECKED_BY_VPTR 0
#endif

namespace contract {

struct Object {
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    virtual int QueryInterface(unsigned iid, void** out) = 0;

protected:
    ~Object() = default;
};

struct Locator : Object {
    virtual int GetInterface(unsigned iid, unsigned parameter, void** out) = 0;

protected:
    ~Locator() = default;
};

struct ObjectFactory : Object {
    virtual int CreateInstance(Locator* locator, unsigned iid, void** out) = 0;

protected:
    ~ObjectFactory() = default;
};

struct Allocator : Object {
    virtual void* Allocate(std::size_t size) = 0;
    virtual void* Reallocate(void* block, std::size_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~Allocator() = default;
};

struct Tracer : Object {
    virtual int PrepareMsg(unsigned level, char** buffer, unsigned size) = 0;
    virtual int TraceMsg(char* buffer, unsigned length) = 0;

protected:
    ~Tracer() = default;
};

struct LevelQuery : Object {
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int GetTraceLevel(int* level) = 0;

protected:
    ~LevelQuery() = default;
};

struct Data : Object {
protected:
    ~Data() = default;
};

struct Options {};
struct Params {};
struct VerdictRecord {};
struct UrlRecord {};
struct HeuristicInfo {
    bool flag;
};
struct Bytes {
    const unsigned char* first;
    const unsigned char* last;
};

struct HttpSession : Object {
    virtual int AppendHtml(const Bytes& html) = 0;
    virtual int GetVerdict(VerdictRecord& verdict) = 0;
    virtual int GetHeuristicVerdictInfo(HeuristicInfo& info) = 0;

protected:
    ~HttpSession() = default;
};

struct HttpSessionFactory : Object {
    virtual int CreateSession(const Options& options, const char* url, const Params& params, HttpSession** session) = 0;
    virtual int CreateSessionWithExternalDataSource(const Options& options, const char* url, const Params& params,
                                                    Object* source, HttpSession** session) = 0;

protected:
    ~HttpSessionFactory() = default;
};

struct MailSession : Object {
    virtual int AddText(Data* text) = 0;
    virtual int AddImage(Data* image) = 0;
    virtual int AddAttachment(const char* name, const char* content_type, Data* data) = 0;
    virtual int AddUrl(const char* url, UrlRecord& info) = 0;
    virtual int SetObjectOrigin(const char* origin) = 0;
    virtual int SetMessageSubject(const char* subject) = 0;
    virtual int GetVerdict(VerdictRecord& verdict) = 0;
    virtual int GetHeuristicVerdictInfo(HeuristicInfo& info) = 0;

protected:
    ~MailSession() = default;
};

struct MailSessionFactory : Object {
    virtual int CreateSession(const Options& options, MailSession** session) = 0;

protected:
    ~MailSessionFactory() = default;
};

struct Service : Object {
    virtual int GetHttpSessionFactory(HttpSessionFactory** factory) = 0;
    virtual int GetMailSessionFactory(MailSessionFactory** factory) = 0;
    virtual int GetDKIMIsWhiteDomain(const char* domain, bool* white) = 0;

protected:
    ~Service() = default;
};

struct ServiceFactory : Object {
    virtual int CreateAntiPhishingService(Data* io, Service** service) = 0;

protected:
    ~ServiceFactory() = default;
};

using GetObjectFactory = int (*)(Locator*, unsigned, ObjectFactory**);

}  // namespace contract
