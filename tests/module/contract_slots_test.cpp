// The shared library, loaded as a host loads it, keeps the contract's slot
// order in every interface it serves and every host interface it calls. The
// interfaces are declared here again, from the contract and without the
// module's headers, and the host side is written on those declarations:
// two operations swapped in a module header (which every other test compiles
// against too) make a call land in the wrong operation, and a check here
// fails. Calls are ordered so that a swap is seen before it can write
// through a wrong pointer.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "heurap_host/module_loader.h"
#include "tests/support/contract_interfaces.h"

namespace {

// The contract's numbers, as literals.
constexpr unsigned kObjectIid = 0;
constexpr unsigned kObjectFactoryIid = 0x80077a33u;
constexpr unsigned kLocatorIid = 0x84b5bc07u;
constexpr unsigned kTracerIid = 0x6ef3329bu;
constexpr unsigned kAllocatorIid = 0x9cca5603u;
constexpr unsigned kServiceFactoryIid = 0xf785f72cu;
constexpr unsigned kServiceIid = 0x6906d2f3u;
constexpr unsigned kHttpSessionFactoryIid = 0x6c5e6d58u;
constexpr unsigned kMailSessionFactoryIid = 0x85a13322u;
constexpr unsigned kHttpSessionIid = 0xae565ba6u;
constexpr unsigned kMailSessionIid = 0x681d3c0au;
constexpr unsigned kFactoryClassId = 0xd0ffbc1eu;
constexpr unsigned kBufferEnlarge = 1000;
constexpr int kNoInterface = static_cast<int>(0x80000001u);
constexpr int kFailed = static_cast<int>(0x80000040u);

// What the host side saw go wrong: a call that cannot be the operation of
// its slot (a block it never handed out, a level no line has, ...).
std::vector<std::string> g_faults;

// Reference counting without deletion: the host objects live on the stack
// of the test.
template <class I>
struct Counted : I {
    int refs = 0;
    int AddRef() override { return ++refs; }
    int Release() override { return --refs; }
};

struct HostAllocator final : Counted<contract::Allocator> {
    std::vector<void*> blocks;
    int QueryInterface(unsigned iid, void** out) override { return Answer(this, iid, kAllocatorIid, out); }
    void* Allocate(std::size_t size) override {
        if (size == 0 || size > (1u << 20)) g_faults.push_back("Allocate of " + std::to_string(size));
        void* block = std::malloc(size ? size : 1);
        blocks.push_back(block);
        return block;
    }
    void* Reallocate(void* block, std::size_t size) override {
        if (!Owns(block)) return g_faults.push_back("Reallocate of a foreign block"), nullptr;
        Forget(block);
        void* moved = std::realloc(block, size);
        blocks.push_back(moved ? moved : block);
        return moved;
    }
    void Free(void* block) override {
        if (!block) return;
        if (!Owns(block)) return g_faults.push_back("Free of a foreign block");
        Forget(block);
        std::free(block);
    }
    bool Owns(void* block) const {
        for (void* own : blocks)
            if (own == block) return true;
        return false;
    }
    void Forget(void* block) {
        for (auto at = blocks.begin(); at != blocks.end(); ++at)
            if (*at == block) return void(blocks.erase(at));
    }

    template <class Self>
    static int Answer(Self* self, unsigned iid, unsigned own, void** out) {
        if (iid != kObjectIid && iid != own) return *out = nullptr, kNoInterface;
        self->AddRef();
        *out = static_cast<contract::Object*>(self);
        return 0;
    }
};

struct HostTracer final : Counted<contract::Tracer> {
    std::vector<char> block;
    bool open = false;
    std::vector<std::string> lines;
    int QueryInterface(unsigned iid, void** out) override { return HostAllocator::Answer(this, iid, kTracerIid, out); }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        if (!buffer || size > (1u << 20)) return g_faults.push_back("PrepareMsg arguments"), kFailed;
        if (level == kBufferEnlarge) {
            if (!open || *buffer != block.data()) return g_faults.push_back("enlarging a foreign buffer"), kFailed;
            block.resize(size);
            *buffer = block.data();
            return 0;
        }
        if (level < 300 || level > 800 || *buffer)
            return g_faults.push_back("PrepareMsg at " + std::to_string(level)), kFailed;
        block.assign(size, 0);
        open = true;
        *buffer = block.data();
        return 0;
    }
    int TraceMsg(char* buffer, unsigned length) override {
        if (!open || buffer != block.data() || length > block.size())
            return g_faults.push_back("TraceMsg of a foreign buffer"), kFailed;
        lines.emplace_back(buffer, length);
        open = false;
        return 0;
    }
};

struct HostData final : Counted<contract::Data> {
    int QueryInterface(unsigned, void** out) override { return *out = nullptr, kNoInterface; }
};

struct HostLocator final : Counted<contract::Locator> {
    HostAllocator* allocator;
    HostTracer* tracer;
    HostLocator(HostAllocator* a, HostTracer* t) : allocator(a), tracer(t) {}
    int QueryInterface(unsigned iid, void** out) override { return HostAllocator::Answer(this, iid, kLocatorIid, out); }
    int GetInterface(unsigned iid, unsigned parameter, void** out) override {
        if (parameter != 0 || !out) return g_faults.push_back("GetInterface arguments"), kFailed;
        if (iid == kAllocatorIid) return allocator->AddRef(), *out = static_cast<contract::Object*>(allocator), 0;
        if (iid == kTracerIid) return tracer->AddRef(), *out = static_cast<contract::Object*>(tracer), 0;
        return *out = nullptr, kNoInterface;
    }
};

class ContractSlots : public ::testing::Test {
protected:
    void SetUp() override {
        if (HEURAP_CONTRACT_CALLS_CHECKED_BY_VPTR) GTEST_SKIP() << "calls across declarations stop the vptr check";
        g_faults.clear();
        ASSERT_TRUE(m_loader.Load(HEURAP_MODULE_PATH)) << m_loader.Error();
    }
    void TearDown() override {
        if (IsSkipped()) return;
        EXPECT_TRUE(g_faults.empty()) << g_faults.front();
        EXPECT_TRUE(m_allocator.blocks.empty());
        EXPECT_EQ(m_allocator.refs, 0);
        EXPECT_EQ(m_tracer.refs, 0);
        EXPECT_EQ(m_locator.refs, 0);
    }

    // The last line the host received, without the module's prefix.
    std::string LastLine() const {
        static const std::string prefix = std::string("anti_phishing_service") + '\t';
        if (m_tracer.lines.empty()) return "(no line)";
        const std::string& line = m_tracer.lines.back();
        return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "(unprefixed) " + line;
    }

    // Checks that `object` answers `iid` with itself (so it is the interface
    // the caller took it for) and that AddRef and Release are in their slots.
    void ExpectIs(contract::Object* object, unsigned iid) {
        void* answered = nullptr;
        ASSERT_EQ(object->QueryInterface(iid, &answered), 0) << std::hex << iid;
        EXPECT_EQ(answered, static_cast<void*>(object)) << std::hex << iid;
        const int count = object->AddRef();
        EXPECT_EQ(object->Release(), count - 1) << std::hex << iid;
        EXPECT_EQ(object->Release(), count - 2) << std::hex << iid;
    }

    heurap::host::ModuleLoader m_loader;
    HostAllocator m_allocator;
    HostTracer m_tracer;
    HostLocator m_locator{&m_allocator, &m_tracer};
    HostData m_io;
};

TEST_F(ContractSlots, EveryOperationOfTheRoadIsTheContractsOne) {
    const auto entry = reinterpret_cast<contract::GetObjectFactory>(m_loader.GetObjectFactory());
    ASSERT_NE(entry, nullptr);

    contract::ObjectFactory* object_factory = nullptr;
    ASSERT_EQ(entry(&m_locator, kFactoryClassId, &object_factory), 0);
    ASSERT_NE(object_factory, nullptr);
    ExpectIs(object_factory, kObjectFactoryIid);

    contract::ServiceFactory* factory = nullptr;
    ASSERT_EQ(object_factory->CreateInstance(&m_locator, kServiceFactoryIid, reinterpret_cast<void**>(&factory)), 0);
    object_factory->Release();
    ASSERT_TRUE(g_faults.empty()) << g_faults.front();
    ASSERT_NE(factory, nullptr);
    ExpectIs(factory, kServiceFactoryIid);

    contract::Service* service = nullptr;
    ASSERT_EQ(factory->CreateAntiPhishingService(&m_io, &service), 0);
    factory->Release();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(LastLine(), "CreateAntiPhishingService anti-phishing service instance created");
    ExpectIs(service, kServiceIid);

    // The DKIM question first: in another slot, its text would take a
    // factory pointer; here that lands in `domain` and `white` stays true.
    union {
        void* pointer;
        char text[32];
    } domain;
    std::strcpy(domain.text, "example.test");
    bool white = true;
    ASSERT_EQ(service->GetDKIMIsWhiteDomain(domain.text, &white), 0);
    ASSERT_FALSE(white);

    contract::HttpSessionFactory* http_factory = nullptr;
    ASSERT_EQ(service->GetHttpSessionFactory(&http_factory), 0);
    ExpectIs(http_factory, kHttpSessionFactoryIid);
    contract::MailSessionFactory* mail_factory = nullptr;
    ASSERT_EQ(service->GetMailSessionFactory(&mail_factory), 0);
    ExpectIs(mail_factory, kMailSessionFactoryIid);
    service->Release();

    // The five-argument form first: in the four-argument slot, the session
    // would be stored in `source` (a trap here), not in `http`.
    union {
        void* pointer;
        contract::Object* object;
    } source{nullptr};
    contract::HttpSession* http = nullptr;
    ASSERT_EQ(http_factory->CreateSessionWithExternalDataSource(
                  contract::Options(), "http://example.test/", contract::Params(),
                  reinterpret_cast<contract::Object*>(&source.pointer), &http),
              0);
    ASSERT_EQ(source.pointer, nullptr);
    ASSERT_NE(http, nullptr);
    ExpectIs(http, kHttpSessionIid);
    http->Release();
    http = nullptr;
    ASSERT_EQ(http_factory->CreateSession(contract::Options(), "http://example.test/", contract::Params(), &http), 0);
    http_factory->Release();
    ASSERT_NE(http, nullptr);
    ExpectIs(http, kHttpSessionIid);

    static const unsigned char page[] = "<form></form>";
    const contract::Bytes html{page, page + sizeof page - 1};
    contract::VerdictRecord verdict;
    contract::HeuristicInfo info{false};
    EXPECT_EQ(http->AppendHtml(html), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.http: AppendHtml (fake)");
    EXPECT_EQ(http->GetVerdict(verdict), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.http: GetVerdict (fake)");
    EXPECT_EQ(http->GetHeuristicVerdictInfo(info), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.http: GetHeuristicVerdictInfo (fake)");
    EXPECT_TRUE(info.flag);
    http->Release();

    contract::MailSession* mail = nullptr;
    ASSERT_EQ(mail_factory->CreateSession(contract::Options(), &mail), 0);
    mail_factory->Release();
    ASSERT_NE(mail, nullptr);
    ExpectIs(mail, kMailSessionIid);

    contract::UrlRecord url;
    info.flag = false;
    EXPECT_EQ(mail->AddText(&m_io), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailAddText (fake)");
    EXPECT_EQ(mail->AddImage(&m_io), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailAddImage (fake)");
    EXPECT_EQ(mail->AddAttachment("a.pdf", "application/pdf", &m_io), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailAddAttachment (fake)");
    EXPECT_EQ(mail->AddUrl("http://example.test/login", url), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailAddUrl (fake)");
    EXPECT_EQ(mail->SetObjectOrigin("mail.example.test"), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailSetObjectOrigin (fake)");
    EXPECT_EQ(mail->SetMessageSubject("Your account"), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailSetMessageSubject (fake)");
    EXPECT_EQ(mail->GetVerdict(verdict), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailGetVerdict (fake)");
    EXPECT_FALSE(info.flag);
    EXPECT_EQ(mail->GetHeuristicVerdictInfo(info), 0);
    EXPECT_EQ(LastLine(), "heurap.fk.mailGetHeuristicVerdictInfo (fake)");
    EXPECT_TRUE(info.flag);
    mail->Release();

    EXPECT_EQ(m_tracer.lines.size(), 13u);
}

}  // namespace
