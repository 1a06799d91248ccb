/*
 * Takes the module through one whole life: load, factory object, service factory, service, session
 * factories, an http and a mail session, a DKIM query, the releases, unload. An object a step gets
 * is kept in a member, and the steps that need it run only if that member is not null, so a failed
 * call shortens the road but the releases still follow. Results, traced lines and host counts are
 * compared through Expect, which counts only with --check, while Fatal counts in any run. The
 * members also say which objects live, so they are set or cleared before counts are compared.
 */
#include "road.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "oru/result_codes.h"
#include "oru/types/range.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::ResultText;

// Records are shown and checked inside a window of this many bytes filled
// with a sentinel, so that a write past the record is seen too.
constexpr std::size_t kRecordWindow = 16;
// A record smaller than the window leaves sentinel bytes behind it: one of 4 bytes has 12 after
// it, and a write that runs past the record changes those.
constexpr unsigned char kSentinel = 0xab;

// A record of type T at the start of a sentinel-filled window.
template <class T>
struct RecordWindow {
    // Aligned for the record that is built in place here. The window has to stay where it was
    // constructed, because record points into its own bytes and a copy would still point at the
    // original's.
    alignas(16) unsigned char bytes[kRecordWindow];
    unsigned char before[kRecordWindow];
    T* record;

    // The order matters: the sentinel goes in first, then the record is constructed over it, then
    // the first byte is set so that T's constructor cannot overwrite it. The snapshot comes last,
    // so whatever the constructor wrote counts as the state before the call, not as a change made
    // by the module.
    explicit RecordWindow(unsigned char first = kSentinel) {
        static_assert(sizeof(T) <= kRecordWindow, "record larger than its window");
        std::memset(bytes, kSentinel, sizeof bytes);
        record = new (bytes) T;
        bytes[0] = first;
        std::memcpy(before, bytes, sizeof before);
    }
    // Compares the whole window, not just sizeof(T) bytes, so the tail behind the record is
    // covered as well.
    bool Unchanged() const { return std::memcmp(before, bytes, sizeof bytes) == 0; }
    // Only the first byte changed, to `value`.
    bool OnlyFirstByteIs(unsigned char value) const {
        // The first byte is compared with value alone and the other 15 with the snapshot, so a
        // first byte that already had the value before the call would pass too. The caller picks a
        // different starting byte for that reason.
        return bytes[0] == value && std::memcmp(before + 1, bytes + 1, sizeof bytes - 1) == 0;
    }
    std::string Before() const { return HexBytes(before, sizeof before); }
    std::string After() const { return HexBytes(bytes, sizeof bytes); }
};

std::string Quoted(const std::string& text) { return "\"" + heurap::host::VisibleBytes(text) + "\""; }

// Gives the module null for an empty or absent string. The pointer is borrowed from text, so text
// must outlive the call it is passed to; the callers pass strings held in m_message.
const char* OrNull(const std::string& text, bool present = true) {
    return present && !text.empty() ? text.c_str() : nullptr;
}

// "534, 1046".
std::string Joined(const std::vector<unsigned>& numbers) {
    std::string out;
    for (const unsigned number : numbers) out += (out.empty() ? "" : ", ") + std::to_string(number);
    return out;
}

// "1 host allocation", "2 host allocations".
std::string Counted(std::size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// Stands for a service pointer that the host forgot to reset; never called.
alignas(8) unsigned char g_stale_service_storage[8];

}  // namespace

// The page and the message are moved in, so the road itself holds the bytes that the AppendHtml
// range and the c_str() arguments point into during the module calls.
Road::Road(const Options& options, std::string page, MailMessage message)
    : m_options(options),
      m_page(std::move(page)),
      m_message(std::move(message)),
      m_host(options.level),
      m_report(m_host, options) {}

// Without --check a false condition is dropped silently. The reason string is built by the caller
// either way, so it must be valid to build even when ok is true.
void Road::Expect(bool ok, const std::string& reason) {
    if (!ok && m_options.check) m_report.Fail(reason);
}

// For failures that end in exit code 1 in any mode. The true marks the failure as fatal, which
// makes Run leave out the words "check failed: " when this is the first one.
void Road::Fatal(const std::string& reason) {
    m_report.Fail(reason, true);
}

// Returns the exit code: 0 when no failure was recorded, 1 otherwise. A failed step does not
// return early once the module is loaded; the later guards skip what cannot run, and the releases
// and the unload still take place.
int Road::Run() {
    m_report.Step("host");
    m_report.Line("module " + m_options.module_path);
    m_report.Line("host trace level " + std::to_string(m_options.level) +
                  " (lines of a higher level are declined)");
    m_report.Line("page " + m_options.page_path + ", " + std::to_string(m_page.size()) + " bytes");
    m_report.Line("message " + m_options.message_path + ": subject " + Quoted(m_message.subject) + ", origin " +
                  Quoted(m_message.origin) + ", url " + Quoted(m_message.url) + ", text " +
                  (m_message.text.present ? std::to_string(m_message.text.body.size()) + " bytes" : "none") +
                  ", image " + (m_message.image.present ? m_message.image.content_type : "none") + ", attachment " +
                  (m_message.attachment.present ? Quoted(m_message.attachment.name) + " " +
                                                      m_message.attachment.content_type
                                                : "none"));
    if (m_options.check) {
        m_report.Line(m_options.InjectsFaults()
                          ? "check mode: what must hold under faults"
                          : "check mode: every result, line, size, count and reference");
    }
    // Without a module there is nothing to release or unload, so this is the one early return. The
    // reason is printed here because the code at the end of the road is not reached.
    if (!Load()) {
        m_report.Outcome("heurap-host: " + m_report.FirstFailure());
        std::fprintf(stderr, "heurap-host: %s\n", m_report.FirstFailure().c_str());
        return 1;
    }
    // The baseline for the rest of the road: ExpectCounts adds to it what the live objects should
    // hold, and Unload wants exactly these counts back. It must be taken before the first module
    // object exists.
    m_start = m_host.Counts();
    // Armed only after Load, so that the number counts from the first module call below. 0 means
    // no fault; 3 lets two host allocations succeed and fails the third and those after it.
    if (m_options.fail_allocation != 0) {
        m_host.allocator.FailFrom(m_options.fail_allocation);
        m_report.Line("fault: host allocation " + std::to_string(m_options.fail_allocation) +
                      " counted from here, and every later one, fails");
    }
    if (m_options.fail_lookup != 0) {
        // One failing lookup tests whether the module copes and goes on with the later ones
        // succeeding; failing from a number on keeps the locator broken for the rest of the road.
        if (m_options.fail_later_lookups) {
            m_host.locator.FailLookupsFrom(m_options.fail_lookup, m_options.lookup_failure);
        } else {
            m_host.locator.FailOneLookup(m_options.fail_lookup, m_options.lookup_failure);
        }
        m_report.Line("fault: service lookup " + std::to_string(m_options.fail_lookup) + " counted from here" +
                      (m_options.fail_later_lookups ? ", and every later one," : " (only that one)") +
                      " fails with " + ResultText(m_options.lookup_failure));
    }

    // Asked before any object exists to show that the later answers come from live objects and not
    // from a constant. The expected 0 is the same answer that Unload needs at the end.
    m_report.Step("oruCanUnloadModule() before any object");
    const int first_answer = m_loader.CanUnloadModule()();
    m_report.Result("oruCanUnloadModule()", first_answer);
    Expect(first_answer == 0, "oruCanUnloadModule() before any object returned " + ResultText(first_answer) +
                                  ", expected 0x00000000 (No error)");

    // From here on the guards follow the chain of objects. If CreateService fails, for example,
    // m_service stays null, so both session factories, both sessions and the DKIM query are
    // skipped, while ReleaseAll still releases the service factory and the factory object.
    GetFactoryObject();
    if (m_factory != nullptr && m_options.misuse) EntryMisuse();
    if (m_factory != nullptr) CreateServiceFactory();
    if (m_service_factory != nullptr && m_options.misuse) ServiceFactoryMisuse();
    if (m_service_factory != nullptr) CreateService();
    if (m_service != nullptr) GetSessionFactories();
    if (m_service != nullptr && m_options.misuse) ServiceMisuse();
    if (m_http_factory != nullptr) HttpSession();
    if (m_mail_factory != nullptr) MailSession();
    if (m_service != nullptr) Dkim();
    // The releases come before the unload because Release() runs code inside the module.
    // FaultsReached comes last since it reads only the host's own counters, which by then cover
    // the whole road.
    ReleaseAll();
    Unload();
    FaultsReached();

    if (m_report.Failed()) {
        // Only the first failure is put in the outcome line, as later ones are often its
        // consequences.
        const std::string reason = (m_report.FirstFailureFatal() ? "" : "check failed: ") + m_report.FirstFailure();
        m_report.Outcome("heurap-host: " + reason);
        std::fprintf(stderr, "heurap-host: %s\n", reason.c_str());
        return 1;
    }
    // Without --check this line is reached even if a result differed from the expected one,
    // because Expect then records nothing. That everything was released rests on Unload, whose
    // comparisons are fatal in both modes.
    m_report.Outcome(std::string("heurap-host: road complete, every object, reference and block released") +
                     (m_options.check ? "; check passed" : ""));
    return 0;
}

bool Road::Load() {
    m_report.Step("load " + m_options.module_path);
    if (!m_loader.Load(m_options.module_path)) {
        Fatal(m_loader.Error());
        return false;
    }
    m_report.Line("loaded; entries oruGetObjectFactory and oruCanUnloadModule found");
    return true;
}

// When Exact() is false the code itself is not compared, but the pairing below still is: whatever
// fault occurred, a call must not succeed without its object or fail and leave one behind.
void Road::ExpectResult(const std::string& call, int got, int expected, bool object_expected, bool has_object) {
    if (Exact()) {
        Expect(got == expected, call + " returned " + ResultText(got) + ", expected " + ResultText(expected));
    }
    // Callers pass false when the call has no object to give or when they look at the out-pointer
    // themselves. It is also true for calls expected to fail, as in EntryMisuse: a negative result
    // then has to come with a null pointer.
    if (object_expected) {
        Expect(got < 0 || has_object, call + " returned " + ResultText(got) + " without its object");
        Expect(got >= 0 || !has_object, call + " returned " + ResultText(got) + " and still wrote an object");
    }
}

// The expected list holds the lines of the module calls made since the previous ExpectTrace, in
// order, so a step that calls the module has to end with one; an empty list means that those calls
// must trace nothing.
void Road::ExpectTrace(const std::string& call, const std::vector<ExpectedLine>& expected) {
    const StepTrace trace = m_report.TakeTrace();
    // Misuse of the host tracer by the module is fatal with or without --check, and it is looked
    // at before the expected lines.
    for (const std::string& fault : trace.faults) Fatal(call + ": host tracer fault: " + fault);
    // In this looser mode a failure may cut the lines short, so missing lines and their order are
    // not judged. A line that did arrive must still be an error-level one, whatever its text, or
    // match one of the expected lines.
    if (!Exact()) {
        for (const auto& message : trace.messages) {
            bool known = message.level == oru::ITracer::Error;
            for (const ExpectedLine& line : expected) known = known || (line.level == message.level && line.Matches(message.text));
            Expect(known, call + ": unexpected line [" + std::to_string(message.level) + "] " + Quoted(message.text));
        }
        return;
    }
    // The lines the host's level lets through. With a level of 500, an expected line of level 600
    // is left out here, but its level still goes into levels below, since the module asks for the
    // message before the host declines it.
    std::vector<ExpectedLine> shown;
    for (const ExpectedLine& line : expected) {
        if (line.level <= m_options.level) shown.push_back(line);
    }
    // Every message the module begins, declined by the host's level or not.
    std::vector<unsigned> levels;
    for (const ExpectedLine& line : expected) levels.push_back(line.level);
    // Compared as whole lists, so a missing, extra or reordered message fails even when its text
    // was declined and never seen.
    Expect(trace.prepare_levels == levels, call + ": the host tracer got new messages (PrepareMsg) at levels [" +
                                               Joined(trace.prepare_levels) + "], expected [" + Joined(levels) +
                                               "]");
    // A new message has to ask for the first buffer plus the room for the prefix. Building the
    // expected list from levels.size() makes a wrong number of messages fail here too.
    Expect(trace.prepare_sizes == std::vector<unsigned>(levels.size(), kFirstBufferSize + kPrefixLength),
           call + ": the host tracer got new messages (PrepareMsg) of sizes [" + Joined(trace.prepare_sizes) +
               "], expected " + std::to_string(kFirstBufferSize + kPrefixLength) + " each");
    // Runs to the longer of the two lists so that neither a missing nor a surplus line goes
    // unnoticed. With two lines shown and one received, i = 0 is compared, i = 1 is reported as
    // missing, and the loop stops there, so a run of missing lines gives one failure and not many.
    for (std::size_t i = 0; i < shown.size() || i < trace.messages.size(); ++i) {
        if (i >= trace.messages.size()) {
            Expect(false, call + ": missing line [" + std::to_string(shown[i].level) + "] " + shown[i].Describe());
            break;
        }
        const auto& message = trace.messages[i];
        if (i >= shown.size()) {
            Expect(false, call + ": unexpected line [" + std::to_string(message.level) + "] " + Quoted(message.text));
            break;
        }
        Expect(message.level == shown[i].level && shown[i].Matches(message.text),
               call + ": line [" + std::to_string(message.level) + "] " + Quoted(message.text) + ", expected [" +
                   std::to_string(shown[i].level) + "] " + shown[i].Describe());
        // A single request means that the line fitted into the first buffer and the module did not
        // have to ask for a larger one.
        Expect(message.sizes == std::vector<unsigned>{kFirstBufferSize + kPrefixLength},
               call + ": the line's buffer requests were " +
                   (message.sizes.empty() ? std::string("none") : Joined(message.sizes)) + ", expected one of " +
                   std::to_string(kFirstBufferSize + kPrefixLength) + " bytes");
    }
    // A begun message that is never submitted shows up in no line, so it has to be counted
    // separately.
    Expect(trace.open_messages == 0,
           call + ": " + std::to_string(trace.open_messages) + " messages begun and never submitted");
}

// The counts are printed in every mode but compared only when Exact() holds. The expectation is
// worked out from the member pointers, so a caller must have stored a new object, or cleared a
// released one, before calling.
void Road::ExpectCounts(const std::string& after) {
    m_report.PrintCounts();
    if (!Exact()) return;
    // What the module holds on the host while its objects live: the tagging
    // tracer and the locator wrapper (alive while the service factory, the
    // service or a session lives) keep allocator 2, tracer 3, locator 2; the
    // service factory, the service and each session keep one allocator
    // reference each; the service factory is the one block.
    const bool wrappers = m_service_factory != nullptr || m_service != nullptr || m_http_session != nullptr ||
                          m_mail_session != nullptr;
    heurap::host::HostCounts expected = m_start;
    // With only the service factory alive this adds 3 allocator, 3 tracer and 2 locator references
    // and one block. With the service and both sessions alive too, the allocator references rise
    // to 6 and the rest stays the same. The session factories are absent because they are
    // interfaces of the service, and the factory object adds nothing.
    expected.allocator_references += (wrappers ? 2 : 0) + (m_service_factory != nullptr) + (m_service != nullptr) +
                                     (m_http_session != nullptr) + (m_mail_session != nullptr);
    expected.tracer_references += wrappers ? 3 : 0;
    expected.locator_references += wrappers ? 2 : 0;
    expected.live_blocks += m_service_factory != nullptr ? 1 : 0;
    heurap::host::HostCounts got = m_host.Counts();
    expected.live_bytes = got.live_bytes;  // the object's size depends on the platform
    Expect(got == expected, "after " + after + ": host has " + heurap::host::Describe(got) + ", expected " +
                                heurap::host::Describe(expected));
}

// The caller says which answer fits the objects now alive: Ok when there are none, False while
// there is at least one.
void Road::ExpectLiveAnswer(const std::string& after, int expected) {
    const int answer = m_loader.CanUnloadModule()();
    m_report.Result("oruCanUnloadModule()", answer);
    if (Exact()) {
        Expect(answer == expected, "after " + after + ": oruCanUnloadModule() returned " + ResultText(answer) +
                                       ", expected " + ResultText(expected));
    }
}

// Gets the root object of the road and tests its QueryInterface in both directions, once for an
// interface it has and once for one it lacks, leaving its reference count as it was.
void Road::GetFactoryObject() {
    const std::string call = "oruGetObjectFactory(locator, 0xd0ffbc1e, &factory)";
    m_report.Step(call);
    const int result = m_loader.GetObjectFactory()(&m_host.locator, AntiPhishingFactoryClassId, &m_factory);
    m_report.Result(call, result);
    ExpectResult(call, result, oru::result::Ok, true, m_factory != nullptr);
    if (result < 0) m_factory = nullptr;  // never touch what a failed call left behind
    ExpectTrace(call, {});
    ExpectCounts(call);
    // After a failed call nothing is alive, so the module must still say that it can be unloaded.
    // This runs before the return below so that the failing case is checked as well.
    ExpectLiveAnswer(call, m_factory != nullptr ? oru::result::False : oru::result::Ok);
    if (m_factory == nullptr) return;

    void* out = nullptr;
    const int query = m_factory->QueryInterface(oru::IObjectFactory::IID, &out);
    m_report.Result("factory->QueryInterface(" + InterfaceName(oru::IObjectFactory::IID) + ")", query);
    ExpectResult("factory->QueryInterface(IObjectFactory)", query, oru::result::Ok, true, out != nullptr);
    // Asking an object for the interface one already holds must give the same pointer, not a
    // second object.
    Expect(query < 0 || out == m_factory, "factory->QueryInterface(IObjectFactory) gave another object");
    if (query >= 0 && out != nullptr) {
        // The query adds a reference and this gives it back: the count goes from 1 to 2 and back
        // to 1, which is the reference m_factory keeps. Without this Release() the factory object
        // would outlive ReleaseAll and Unload would fail.
        const int count = static_cast<oru::IObjectFactory*>(out)->Release();
        m_report.Line("Release() of the queried pointer -> count " + std::to_string(count));
        Expect(!Exact() || count == 1, "the factory object's count after query and release is " +
                                           std::to_string(count) + ", expected 1");
    }
    // A non-null marker, so that a module which leaves the pointer untouched can be told from one
    // which nulls it. It is never dereferenced.
    out = reinterpret_cast<void*>(1);
    const int other = m_factory->QueryInterface(IAntiPhishingService::IID, &out);
    m_report.Result("factory->QueryInterface(" + InterfaceName(IAntiPhishingService::IID) + ")", other);
    // The pairing check is switched off with false, false because the pointer starts non-null; the
    // next line tests it instead.
    ExpectResult("factory->QueryInterface(IAntiPhishingService)", other, oru::result::NoInterface, false, false);
    Expect(other >= 0 || out == nullptr, "factory->QueryInterface(IAntiPhishingService) failed without nulling *out");
    // Releases an object that a wrongly successful query may have given. The marker is excluded
    // since it only shows that nothing was written.
    if (other >= 0 && out != nullptr && out != reinterpret_cast<void*>(1)) static_cast<oru::IObject*>(out)->Release();
    ExpectTrace("factory->QueryInterface", {});
}

// Makes four bad calls on the entry function and the factory object, which must refuse them
// without tracing a line or leaving a reference on the host. An object created against expectation
// is released at once so that it does not upset the later counts.
void Road::EntryMisuse() {
    m_report.Step("misuse: entry and factory object");
    // Starts non-null for the same reason as the marker in GetFactoryObject: the entry has to
    // overwrite it with null for a class it does not serve.
    oru::IObjectFactory* unserved = reinterpret_cast<oru::IObjectFactory*>(g_stale_service_storage);
    int result = m_loader.GetObjectFactory()(&m_host.locator, 0, &unserved);
    m_report.Result("oruGetObjectFactory(locator, 0 (a class the module does not serve), &factory)", result);
    ExpectResult("oruGetObjectFactory(class 0)", result, oru::result::NotImplemented, false, false);
    Expect(unserved == nullptr, "oruGetObjectFactory(class 0) did not set *factory to null");
    // Only a pointer the module itself wrote may be released, so both null and the untouched
    // starting value are ruled out.
    if (result >= 0 && unserved != nullptr &&
        unserved != reinterpret_cast<oru::IObjectFactory*>(g_stale_service_storage)) {
        unserved->Release();
    }

    result = m_loader.GetObjectFactory()(&m_host.locator, AntiPhishingFactoryClassId, nullptr);
    m_report.Result("oruGetObjectFactory(locator, 0xd0ffbc1e, null)", result);
    ExpectResult("oruGetObjectFactory with a null out-pointer", result, oru::result::InvalidArgument, false, false);

    void* out = nullptr;
    result = m_factory->CreateInstance(nullptr, IAntiPhishingServiceFactory::IID, &out);
    m_report.Result("factory->CreateInstance(null locator, " + InterfaceName(IAntiPhishingServiceFactory::IID) + ")",
                    result);
    ExpectResult("CreateInstance with a null locator", result, oru::result::InvalidArgument, true, out != nullptr);
    if (result >= 0 && out != nullptr) static_cast<oru::IObject*>(out)->Release();

    // Cleared again so that what the previous call left cannot be taken for the result of this
    // one.
    out = nullptr;
    result = m_factory->CreateInstance(&m_host.locator, IAntiPhishingService::IID, &out);
    m_report.Result("factory->CreateInstance(locator, " + InterfaceName(IAntiPhishingService::IID) +
                        " (an interface the object does not answer))",
                    result);
    ExpectResult("CreateInstance of an unanswered interface", result, oru::result::NoInterface, true, out != nullptr);
    if (result >= 0 && out != nullptr) static_cast<oru::IObject*>(out)->Release();
    // One check covers all four calls, so a line traced by any of them is reported under this
    // common name.
    ExpectTrace("misuse of the entry and the factory object", {});
    ExpectCounts("misuse of the entry and the factory object");
    // The factory object from GetFactoryObject is still held, so the refused calls must not have
    // turned the answer back to Ok.
    ExpectLiveAnswer("misuse of the entry and the factory object", oru::result::False);
}

// Uses the factory object to make the service factory, the first object that holds references on
// the host; from here on ExpectCounts adds to the baseline.
void Road::CreateServiceFactory() {
    const std::string call =
        "factory->CreateInstance(locator, " + InterfaceName(IAntiPhishingServiceFactory::IID) + ", &object)";
    m_report.Step(call);
    void* out = nullptr;
    const int result = m_factory->CreateInstance(&m_host.locator, IAntiPhishingServiceFactory::IID, &out);
    m_report.Result(call, result);
    ExpectResult("CreateInstance(IAntiPhishingServiceFactory)", result, oru::result::Ok, true, out != nullptr);
    // Stored before ExpectCounts, which reads it. If the call succeeds without an object this
    // stores null, and the guards in Run then treat the service factory as absent.
    if (result >= 0) m_service_factory = static_cast<IAntiPhishingServiceFactory*>(out);
    ExpectTrace("CreateInstance(IAntiPhishingServiceFactory)", {});
    ExpectCounts("CreateInstance(IAntiPhishingServiceFactory)");
}

// Sends one wrong argument at a time to CreateAntiPhishingService. The module must refuse it,
// leave *service as it was and trace the argument check line that belongs to that case.
void Road::ServiceFactoryMisuse() {
    struct Case {
        const char* call;
        bool null_io;
        bool null_out;
        bool stale_out;
        // Passed to ArgumentCheckLine to form the expected text. It differs between the cases, so
        // the trace shows which of the argument checks refused the call.
        int line;
    };
    const Case cases[] = {
        {"CreateAntiPhishingService(null io, &service)", true, false, false, 67},
        {"CreateAntiPhishingService(io, null)", false, true, false, 68},
        {"CreateAntiPhishingService(io, &service) with service already set", false, false, true, 69},
    };
    // A non-null address for the case where service is already set. It is only compared, and the
    // module is expected to refuse the call without using it.
    auto* const stale = reinterpret_cast<IAntiPhishingService*>(g_stale_service_storage);
    for (const Case& c : cases) {
        m_report.Step(std::string("misuse: ") + c.call);
        IAntiPhishingService* service = c.stale_out ? stale : nullptr;
        const int result = m_service_factory->CreateAntiPhishingService(c.null_io ? nullptr : &m_host.io,
                                                                        c.null_out ? nullptr : &service);
        m_report.Result(c.call, result);
        if (!c.null_out) {
            // Works out the comparison for the printed line, which appears without --check too;
            // the Expect below makes it count.
            const bool kept = service == (c.stale_out ? stale : nullptr);
            m_report.Line(std::string("*service ") + (kept ? "kept as it was (" : "CHANGED (was ") +
                          (c.stale_out ? "set" : "null") + ")");
        }
        ExpectResult(c.call, result, oru::result::Unexpected, false, false);
        // ExpectResult compares the code only when Exact() holds, so this keeps the weaker rule in
        // the other mode: whatever the code, the call must not succeed.
        Expect(result < 0, std::string(c.call) + " succeeded");
        Expect(service == (c.stale_out ? stale : nullptr), std::string(c.call) + " changed *service");
        if (service != nullptr && service != stale) service->Release();  // a module that created one anyway
        ExpectTrace(c.call, {ArgumentCheckLine(c.line)});
        ExpectCounts(c.call);
    }
}

// Creates the service and starts the count of references the road holds on it. The two expected
// lines frame the creation, one before and one after it.
void Road::CreateService() {
    const std::string call = "CreateAntiPhishingService(io, &service)";
    m_report.Step(call);
    IAntiPhishingService* service = nullptr;
    const int result = m_service_factory->CreateAntiPhishingService(&m_host.io, &service);
    m_report.Result(call, result);
    ExpectResult(call, result, oru::result::Ok, true, service != nullptr);
    if (result >= 0 && service != nullptr) {
        m_service = service;
        // Counts what the road holds on the service through its three interfaces. The getters add
        // to it and ReleaseAll takes from it to predict the number each Release() returns.
        m_service_references = 1;
    }
    ExpectTrace(call, {CreatingServiceLine(), ServiceCreatedLine()});
    ExpectCounts(call);
}

// Asks the service for its two session factories. They are further interfaces of the same object,
// so each success adds a reference to the service: from 1 to 3 when both work, to 2 when only one
// does.
void Road::GetSessionFactories() {
    m_report.Step("service->GetHttpSessionFactory(&http), service->GetMailSessionFactory(&mail)");
    IHttpSessionFactory* http = nullptr;
    int result = m_service->GetHttpSessionFactory(&http);
    m_report.Result("GetHttpSessionFactory(&http)", result);
    ExpectResult("GetHttpSessionFactory", result, oru::result::Ok, true, http != nullptr);
    if (result >= 0 && http != nullptr) {
        m_http_factory = http;
        ++m_service_references;
    }
    IMailSessionFactory* mail = nullptr;
    result = m_service->GetMailSessionFactory(&mail);
    m_report.Result("GetMailSessionFactory(&mail)", result);
    ExpectResult("GetMailSessionFactory", result, oru::result::Ok, true, mail != nullptr);
    if (result >= 0 && mail != nullptr) {
        m_mail_factory = mail;
        ++m_service_references;
    }
    // The host's counts must not move here, because the new references are on the service and not
    // on the host's objects.
    ExpectTrace("the session factory getters", {});
    ExpectCounts("the session factory getters");
}

// The calls run while the cases array is being filled, in the order written, so all five are over
// before the first result is printed. No output value is looked at; only the codes, the absence of
// lines and the counts are.
void Road::ServiceMisuse() {
    m_report.Step("misuse: null out-pointers and a null DKIM flag");
    struct Case {
        const char* call;
        int result;
    };
    const AnalysisOptions options{};
    const HttpSessionParams params{};
    // If a session factory was not obtained, its case gets InvalidArgument without a call, so the
    // check passes and the earlier failure is not reported a second time.
    const Case cases[] = {
        {"GetHttpSessionFactory(null)", m_service->GetHttpSessionFactory(nullptr)},
        {"GetMailSessionFactory(null)", m_service->GetMailSessionFactory(nullptr)},
        {"http->CreateSession(options, url, params, null)",
         m_http_factory != nullptr ? m_http_factory->CreateSession(options, "http://example.test/", params, nullptr)
                                   : oru::result::InvalidArgument},
        {"mail->CreateSession(options, null)",
         m_mail_factory != nullptr ? m_mail_factory->CreateSession(options, nullptr) : oru::result::InvalidArgument},
        {"GetDKIMIsWhiteDomain(domain, null)", m_service->GetDKIMIsWhiteDomain(m_message.domain.c_str(), nullptr)},
    };
    for (const Case& c : cases) {
        m_report.Result(c.call, c.result);
        ExpectResult(c.call, c.result, oru::result::InvalidArgument, false, false);
    }
    ExpectTrace("misuse of the service", {});
    ExpectCounts("misuse of the service");
}

// The module call has already been made when this starts, because its result is an argument. The
// trace is checked after every single operation, so a wrong or missing line is tied to the call
// that caused it.
void Road::SessionCall(const std::string& call, int result, const char* tag, const char* operation) {
    m_report.Result(call, result);
    // Session operations never fail, faults or not.
    Expect(result == oru::result::Ok, call + " returned " + ResultText(result) + ", expected 0x00000000 (No error)");
    ExpectTrace(call, {SessionLine(tag, operation)});
}

// Shared by both session kinds, which differ here only in the tag of their lines and in the name
// used in failures. It must come after the content has been added, as the verdict calls close the
// session's work.
template <class Session>
void Road::VerdictCalls(Session* session, const std::string& kind, const char* tag) {
    // Starts as sentinel bytes throughout, and the whole window must be the same afterwards:
    // GetVerdict is expected to succeed without writing anything.
    RecordWindow<Verdict> verdict;
    m_report.Line("Verdict before: " + verdict.Before());
    SessionCall("GetVerdict(verdict)", session->GetVerdict(*verdict.record), tag, "GetVerdict");
    m_report.Line("Verdict after:  " + verdict.After());
    Expect(verdict.Unchanged(), kind + " GetVerdict wrote into the Verdict record");

    // The leading flag starts at 0, so a 1 found afterwards was set by the call. If the
    // constructor writes nothing, the window goes from 00 ab ab ... to 01 ab ab ..., and any other
    // changed byte fails the check below.
    RecordWindow<HeuristicVerdictInfo> info(0);
    m_report.Line("HeuristicVerdictInfo before: " + info.Before());
    SessionCall("GetHeuristicVerdictInfo(info)", session->GetHeuristicVerdictInfo(*info.record), tag,
                "GetHeuristicVerdictInfo");
    m_report.Line("HeuristicVerdictInfo after:  " + info.After() + " (leading flag " +
                  (info.bytes[0] == 1 ? "set" : "NOT set") + ")");
    Expect(info.OnlyFirstByteIs(1), kind + " GetHeuristicVerdictInfo: expected only the first byte set to 01, got " +
                                        info.After());
}

// Opens an http session for the page under a file URL, feeds it the page in one piece and asks for
// the verdicts. The session stays open in m_http_session until ReleaseAll.
void Road::HttpSession() {
    const std::string url = "file://" + m_options.page_path;
    const std::string call = "http->CreateSession(options, " + Quoted(url) + ", params, &session)";
    m_report.Step(call);
    const AnalysisOptions options{};
    const HttpSessionParams params{};
    IHttpSession* session = nullptr;
    const int result = m_http_factory->CreateSession(options, url.c_str(), params, &session);
    m_report.Result("CreateSession", result);
    ExpectResult("http CreateSession", result, oru::result::Ok, true, session != nullptr);
    // Nothing can be called without a session, but a failed creation must still have left no lines
    // and no references behind, so both are checked before returning.
    if (result < 0 || session == nullptr) {
        ExpectTrace("http CreateSession", {});
        ExpectCounts("http CreateSession");
        return;
    }
    // Stored first, since ExpectCounts expects one more allocator reference for a live session and
    // finds that out from this member.
    m_http_session = session;
    ExpectTrace("http CreateSession", {});
    ExpectCounts("http CreateSession");

    m_report.Step("http session: the page, then a verdict");
    const auto* begin = reinterpret_cast<const unsigned char*>(m_page.data());
    // A half-open range over m_page without a copy: the end is one past the last byte, and an
    // empty page gives begin equal to end. AppendHtml is called in that case as well.
    const oru::types::range_t<const unsigned char*> html{begin, begin + m_page.size()};
    SessionCall("AppendHtml(" + std::to_string(m_page.size()) + " bytes of HTML)", session->AppendHtml(html),
                kHttpTag, "AppendHtml");

    VerdictCalls(session, "http", kHttpTag);
}

// Opens a mail session, gives it the message's pieces one call at a time and asks for the
// verdicts. A missing piece is passed as null and not skipped, so every operation is called and
// traces its line whatever the message contains.
void Road::MailSession() {
    const std::string call = "mail->CreateSession(options, &session)";
    m_report.Step(call);
    const AnalysisOptions options{};
    IMailSession* session = nullptr;
    const int result = m_mail_factory->CreateSession(options, &session);
    m_report.Result("CreateSession", result);
    ExpectResult("mail CreateSession", result, oru::result::Ok, true, session != nullptr);
    if (result < 0 || session == nullptr) {
        ExpectTrace("mail CreateSession", {});
        ExpectCounts("mail CreateSession");
        return;
    }
    // Stored before ExpectCounts for the same reason as the http session. Both sessions are alive
    // from here on, so the allocator is expected to carry a reference for each.
    m_mail_session = session;
    ExpectTrace("mail CreateSession", {});
    ExpectCounts("mail CreateSession");

    m_report.Step("mail session: the message's pieces, then a verdict");
    const MailMessage& m = m_message;
    // The IIO stubs are handed over only for pieces that are present. They count the calls made on
    // them, which is how the loop at the end finds out whether the session read anything.
    oru::IIO* text = m.text.present ? &m_text_io : nullptr;
    oru::IIO* image = m.image.present ? &m_image_io : nullptr;
    oru::IIO* attachment = m.attachment.present ? &m_attachment_io : nullptr;
    SessionCall(std::string("AddText(") +
                    (text != nullptr ? "io of the text, " + std::to_string(m.text.body.size()) + " bytes" : "null") + ")",
                session->AddText(text), kMailTag, "AddText");
    SessionCall(std::string("AddImage(") +
                    (image != nullptr ? "io of the " + m.image.content_type + " image" : "null") + ")",
                session->AddImage(image), kMailTag, "AddImage");
    SessionCall("AddAttachment(" + (m.attachment.present ? Quoted(m.attachment.name) : "null") + ", " +
                    (m.attachment.present ? Quoted(m.attachment.content_type) : "null") + ", " +
                    (attachment != nullptr ? "io" : "null") + ")",
                session->AddAttachment(OrNull(m.attachment.name, m.attachment.present),
                                       OrNull(m.attachment.content_type, m.attachment.present), attachment),
                kMailTag, "AddAttachment");
    // The record is passed by reference and the whole window has to stay as it was, so AddUrl may
    // take the URL but must not fill in any information about it.
    RecordWindow<UrlInfo> url_info;
    SessionCall("AddUrl(" + (m.url.empty() ? std::string("null") : Quoted(m.url)) + ", info)",
                session->AddUrl(OrNull(m.url), *url_info.record), kMailTag, "AddUrl");
    Expect(url_info.Unchanged(), "mail AddUrl wrote into the UrlInfo record");
    SessionCall("SetObjectOrigin(" + (m.origin.empty() ? std::string("null") : Quoted(m.origin)) + ")",
                session->SetObjectOrigin(OrNull(m.origin)), kMailTag, "SetObjectOrigin");
    SessionCall("SetMessageSubject(" + (m.subject.empty() ? std::string("null") : Quoted(m.subject)) + ")",
                session->SetMessageSubject(OrNull(m.subject)), kMailTag, "SetMessageSubject");

    VerdictCalls(session, "mail", kMailTag);
    // The session is expected to accept the IIO objects without calling them. Unload looks at the
    // same stubs again, adds the references kept on them, and treats a call as fatal.
    for (const heurap::host::IoStub* io : {&m_text_io, &m_image_io, &m_attachment_io}) {
        Expect(io->Calls() == 0, "the mail session called an IIO object");
    }
}

void Road::Dkim() {
    const std::string call = "service->GetDKIMIsWhiteDomain(" + Quoted(m_message.domain) + ", &white)";
    m_report.Step(call);
    // Starts true so that the expected false proves that the module wrote an answer.
    bool white = true;
    const int result = m_service->GetDKIMIsWhiteDomain(m_message.domain.c_str(), &white);
    m_report.Result("GetDKIMIsWhiteDomain", result);
    m_report.Line(std::string("white: true before, ") + (white ? "true" : "false") + " after");
    // Uses Expect directly and not ExpectResult, so the code must be Ok under faults too.
    Expect(result == oru::result::Ok, "GetDKIMIsWhiteDomain returned " + ResultText(result));
    Expect(!white, "GetDKIMIsWhiteDomain answered that " + Quoted(m_message.domain) + " is a white domain");
    ExpectTrace("GetDKIMIsWhiteDomain", {});
}

// Needs the released member to be cleared already. The two session factories are not in the test
// because ReleaseAll lets go of them before the service, so m_service is still set while either of
// them is held.
void Road::AfterRelease(const std::string& what) {
    ExpectTrace(what, {});
    const bool alive = m_factory != nullptr || m_service_factory != nullptr || m_service != nullptr ||
                       m_http_session != nullptr || m_mail_session != nullptr;
    ExpectLiveAnswer(what, alive ? oru::result::False : oru::result::Ok);
    ExpectCounts(what);
}

// Releases what the road holds, sessions first and the factory object last. Within the service's
// three interfaces the service itself has to come last, because AfterRelease and ExpectCounts take
// a null m_service to mean that the service is gone.
void Road::ReleaseAll() {
    struct Release {
        const char* name;
        oru::IObject* object;
        void (*clear)(Road&);
        bool service;  // one of the service's three interfaces
    };
    const Release releases[] = {
        {"mail session", m_mail_session, [](Road& r) { r.m_mail_session = nullptr; }, false},
        {"http session", m_http_session, [](Road& r) { r.m_http_session = nullptr; }, false},
        {"mail session factory", m_mail_factory, [](Road& r) { r.m_mail_factory = nullptr; }, true},
        {"http session factory", m_http_factory, [](Road& r) { r.m_http_factory = nullptr; }, true},
        {"service", m_service, [](Road& r) { r.m_service = nullptr; }, true},
        {"service factory", m_service_factory, [](Road& r) { r.m_service_factory = nullptr; }, false},
        {"factory object", m_factory, [](Road& r) { r.m_factory = nullptr; }, false},
    };
    for (const Release& release : releases) {
        // An object that was never obtained has no reference to give back, and
        // m_service_references was not raised for it, so skipping it keeps the predicted counts
        // right.
        if (release.object == nullptr) continue;
        const std::string call = std::string(release.name) + "->Release()";
        m_report.Step(call);
        const int count = release.object->Release();
        // Cleared right after the release, so that AfterRelease sees the object as gone and no
        // later step can use the pointer.
        release.clear(*this);
        // With both session factories obtained, m_service_references is 3 and the three releases
        // must return 2, 1 and 0. The other objects are held once, so their first Release() must
        // already return 0.
        const int expected = release.service ? --m_service_references : 0;
        m_report.Line("count " + std::to_string(count));
        if (Exact()) {
            Expect(count == expected, call + " left count " + std::to_string(count) + ", expected " +
                                          std::to_string(expected));
        }
        AfterRelease(call);
    }
}

// Tells the user that an injected fault never came into play because its number was too high for
// this road. This is information only and does not change the exit code.
void Road::FaultsReached() {
    if (m_options.fail_allocation != 0 && m_host.allocator.FailedAllocations() == 0) {
        m_report.Step("faults");
        m_report.Line("host allocation " + std::to_string(m_options.fail_allocation) +
                      " was never reached: the road made " + Counted(m_host.allocator.AllocateCalls(), "host allocation"));
    }
    const std::size_t lookups = m_host.locator.Lookups();
    // With fault number 5 and 3 lookups made the note is printed; with 5 lookups the fifth one was
    // the fault, so there is nothing to say.
    if (m_options.fail_lookup != 0 && lookups < m_options.fail_lookup) {
        m_report.Step("faults");
        m_report.Line("service lookup " + std::to_string(m_options.fail_lookup) +
                      " was never reached: the road made " + Counted(lookups, "service lookup"));
    }
}

// The final accounting, done after ReleaseAll. It uses Fatal and not Expect, so leftovers fail the
// road without --check and under injected faults as well.
void Road::Unload() {
    m_report.Step("oruCanUnloadModule() after every release");
    const int answer = m_loader.CanUnloadModule()();
    m_report.Result("oruCanUnloadModule()", answer);
    m_report.PrintCounts();
    const heurap::host::HostCounts now = m_host.Counts();
    // The host's own io was given to the service and the other three to the mail session; no call
    // and no reference may be left on any of them. One failure is enough, so the loop stops at the
    // first.
    for (const heurap::host::IoStub* io : {&m_host.io, &m_text_io, &m_image_io, &m_attachment_io}) {
        if (io->Calls() != 0 || io->References() != 0) {
            Fatal("the module called an IIO object " + std::to_string(io->Calls()) + " times and keeps " +
                  std::to_string(io->References()) + " references on it");
            break;
        }
    }
    // Here live_bytes is compared too, unlike in ExpectCounts, because with no module object left
    // the size of such an object no longer matters.
    if (now != m_start) {
        Fatal("after every release the host has " + heurap::host::Describe(now) + ", expected " +
              heurap::host::Describe(m_start));
    }
    // Unloading now would remove the code that the remaining objects still need, so the module is
    // left loaded and the road ends with the failure.
    if (answer != oru::result::Ok) {
        Fatal("after every release oruCanUnloadModule() returned " + ResultText(answer) +
              ": the module keeps live objects");
        m_report.Line("the module is not unloaded");
        return;
    }
    m_report.Step("unload");
    if (!m_loader.Unload()) {
        Fatal(m_loader.Error());
        return;
    }
    m_report.Line("unloaded");
}

}  // namespace tool
}  // namespace heurap
