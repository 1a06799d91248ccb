/*
 * Takes a module along one fixed road, from loading it through its factories, service and sessions
 * to releasing everything and unloading it, and judges what it does on the way. Run calls the
 * stages in order; each stores the object it got in a member, and later stages are skipped while
 * that member is null. Calls to the module's entries and objects go through Enter, after which
 * ExpectResult, ExpectTrace and ExpectCounts compare the result, the trace lines and the host's
 * counts with what is due. Failures gather in m_report, from which Finish makes the final RoadEnd.
 */
#include "heurap_host/road_driver.h"

#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "oru/result_codes.h"
#include "oru/types/range.h"
#include "road_recorder.h"

namespace heurap {
namespace host {
namespace {

// Records are shown and checked inside a window of this many bytes filled
// with a sentinel, so that a write past the record is seen too.
constexpr std::size_t kRecordWindow = 16;
constexpr unsigned char kSentinel = 0xab;

// A record of type T at the start of a sentinel-filled window.
template <class T>
struct RecordWindow {
    // The window is larger than or equal to the record, and its 16-byte alignment must cover that
    // of T, since the record is built in place here.
    alignas(16) unsigned char bytes[kRecordWindow];
    unsigned char before[kRecordWindow];
    T* record;

    explicit RecordWindow(unsigned char first = kSentinel) {
        static_assert(sizeof(T) <= kRecordWindow, "record larger than its window");
        std::memset(bytes, kSentinel, sizeof bytes);
        record = new (bytes) T;
        bytes[0] = first;
        // The copy is taken after the record is constructed and the first byte is set, so neither
        // of these counts as a change made by the module.
        std::memcpy(before, bytes, sizeof before);
    }
    // Compares the whole window, so padding inside the record and the bytes behind it count as
    // well as its members.
    bool Unchanged() const { return std::memcmp(before, bytes, sizeof bytes) == 0; }
    // Only the first byte changed, to `value`.
    bool OnlyFirstByteIs(unsigned char value) const {
        return bytes[0] == value && std::memcmp(before + 1, bytes + 1, sizeof bytes - 1) == 0;
    }
    std::string Before() const { return HexBytes(before, sizeof before); }
    std::string After() const { return HexBytes(bytes, sizeof bytes); }
};

std::string Quoted(const std::string& text) { return "\"" + VisibleBytes(text) + "\""; }

// The pointer is borrowed from the string, so the string must outlive the call it is passed to. An
// absent text and an empty one both become null.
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

// The file names of the shared objects mapped into the process.
int AddObject(struct dl_phdr_info* info, std::size_t, void* names) {
    // The main program is commonly listed with an empty name, so entries without one are left out.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
        static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    }
    // A value other than zero would end the walk of dl_iterate_phdr at this object.
    return 0;
}

std::vector<std::string> LoadedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(AddObject, &names);
    // StillLoaded passes two such lists to set_difference, which needs both of them sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// The shared objects mapped now that were not in `before`.
std::vector<std::string> StillLoaded(const std::vector<std::string>& before) {
    const std::vector<std::string> now = LoadedObjects();
    std::vector<std::string> added;
    std::set_difference(now.begin(), now.end(), before.begin(), before.end(), std::back_inserter(added));
    return added;
}

// Stands for a service pointer that the host forgot to reset; never called.
alignas(8) unsigned char g_stale_service_storage[8];

}  // namespace

// The golden data is read through settings.golden right here, so that pointer must not be null.
// The recorder is built on m_host, which therefore has to be initialised before it.
RoadDriver::RoadDriver(const RoadSettings& settings, std::string page, MailMessage message, RoadObserver& observer)
    : m_settings(settings),
      m_golden(*settings.golden),
      m_page(std::move(page)),
      m_message(std::move(message)),
      m_host(settings.level),
      m_report(new RoadRecorder(m_host, observer, settings.verbose)) {}

RoadDriver::~RoadDriver() = default;

// Names the call to the recorder first, then opens the heap window just around f. Work that
// allocates for the host, such as building strings, belongs outside f, because inside it would be
// counted as the module's. Without a window, f is simply called.
template <class F>
auto RoadDriver::Enter(const char* call, F f) -> decltype(f()) {
    m_report->Call(call);
    struct Inside {
        ModuleWindow* window;
        explicit Inside(ModuleWindow* w) : window(w) {
            if (window != nullptr) window->Enter();
        }
        // Leaving in a destructor closes the window after f has produced its result, and also if f
        // throws.
        ~Inside() {
            if (window != nullptr) window->Leave();
        }
    } inside(m_settings.window);
    return f();
}

// Remembers the first failing step of the road and its code; later failures are often only its
// consequence. Negative codes are failures, so a success code other than Ok does not stop the
// road. The misuse calls do not come here, since they are meant to fail.
void RoadDriver::Stopped(const char* call, int result) {
    if (result < 0 && m_stopped_at.empty()) {
        m_stopped_at = call;
        m_stopped_result = result;
    }
}

// Counts only in check mode; otherwise the condition has no effect. The reason is built by the
// caller even when the condition holds.
void RoadDriver::Expect(bool ok, const std::string& reason) {
    if (!ok && m_settings.check) m_report->Fail(reason);
}

// Fails the road whether or not check mode is on, for conditions that must hold in any run.
void RoadDriver::Fatal(const std::string& reason) {
    m_report->Fail(reason, true);
}

RoadEnd RoadDriver::Run() {
    m_report->Step("host");
    m_report->Line("module " + m_settings.module_path);
    m_report->Line("host trace level " + std::to_string(m_settings.level) +
                   " (lines of a higher level are declined)");
    m_report->Line("page " + m_settings.page_path + ", " + std::to_string(m_page.size()) + " bytes");
    m_report->Line("message " + m_settings.message_path + ": subject " + Quoted(m_message.subject) + ", origin " +
                   Quoted(m_message.origin) + ", url " + Quoted(m_message.url) + ", text " +
                   (m_message.text.present ? std::to_string(m_message.text.body.size()) + " bytes" : "none") +
                   ", image " + (m_message.image.present ? m_message.image.content_type : "none") + ", attachment " +
                   (m_message.attachment.present ? Quoted(m_message.attachment.name) + " " +
                                                       m_message.attachment.content_type
                                                 : "none"));
    if (m_settings.check) {
        m_report->Line(m_settings.faults.Any() ? "check mode: what must hold under faults"
                                               : "check mode: every result, line, size, count and reference");
    }
    if (!Load()) return Finish();
    // The baseline for ExpectCounts and for the final comparison in Unload. It has to be taken
    // before the first call into the module, or references the module already holds would pass as
    // the host's own.
    m_start = m_host.Counts();
    // Fault numbers count from this point, so the faults must be in place before the first entry
    // is called.
    InjectFaults();

    m_report->Step("oruCanUnloadModule() before any object");
    const int first_answer = Enter("oruCanUnloadModule", [&] { return m_loader.CanUnloadModule()(); });
    m_report->Result("oruCanUnloadModule()", first_answer);
    Expect(first_answer == 0, "oruCanUnloadModule() before any object returned " + ResultText(first_answer) +
                                  ", expected 0x00000000 (No error)");

    GetFactoryObject();
    // The misuse stages run as soon as their object exists and before the road goes on with it, so
    // a module that is damaged by a wrong call shows it in the regular steps that follow.
    if (m_factory != nullptr && m_settings.misuse) EntryMisuse();
    if (m_factory != nullptr) CreateServiceFactory();
    if (m_service_factory != nullptr && m_settings.misuse) ServiceFactoryMisuse();
    if (m_service_factory != nullptr) CreateService();
    if (m_service != nullptr) GetSessionFactories();
    if (m_service != nullptr && m_settings.misuse) ServiceMisuse();
    if (m_http_factory != nullptr) HttpSession();
    if (m_mail_factory != nullptr) MailSession();
    if (m_service != nullptr) Dkim();
    // Runs after a stopped road too. What was created before the stop still has to be given back,
    // or the comparison in Unload would fail.
    ReleaseAll();
    Unload();
    FaultsReached();
    return Finish();
}

// Decides the outcome in order of weight. A recorded failure comes first, then a stopped step; a
// stop is a failure if no fault was configured and an accepted end if one was. Without either, the
// road is complete.
RoadEnd RoadDriver::Finish() {
    RoadEnd end;
    const bool faults = m_settings.faults.Any();
    if (m_report->Failed()) {
        end.status = RoadEnd::Status::Failed;
        end.step = m_report->FirstFailureCall();
        // A failed comparison gets the prefix "check failed: ", while a fatal reason stands on its
        // own.
        end.text = (m_report->FirstFailureFatal() ? "" : "check failed: ") + m_report->FirstFailure();
    } else if (!m_stopped_at.empty() && !faults) {
        // A step of the road failed although the host injected nothing.
        end.status = RoadEnd::Status::Failed;
        end.step = m_stopped_at;
        end.result = m_stopped_result;
        end.text = "road stopped at " + m_stopped_at + ": " + ResultText(m_stopped_result) +
                   " without an injected fault";
    } else if (!m_stopped_at.empty()) {
        end.step = m_stopped_at;
        end.result = m_stopped_result;
        end.text = "road stopped at " + m_stopped_at + ": " + ResultText(m_stopped_result) +
                   ", as injected; every object, reference and block released" +
                   (m_settings.check ? "; check passed" : "");
    } else {
        end.text = std::string("road complete, every object, reference and block released") +
                   (m_settings.check ? "; check passed" : "");
    }
    // A fault that was not reached leaves the status alone and is told to the caller through this
    // flag.
    end.fault_reached = !m_fault_unreached;
    m_report->End(end);
    return end;
}

// Arms the configured faults and reports each one. For the numbered faults 0 means none and 1
// means the next event: with fail_allocation at 3, two host allocations succeed and the third and
// all later ones fail.
void RoadDriver::InjectFaults() {
    const RoadFaults& faults = m_settings.faults;
    if (faults.fail_allocation != 0) {
        m_host.allocator.FailFrom(faults.fail_allocation);
        m_report->Line("fault: host allocation " + std::to_string(faults.fail_allocation) +
                       " counted from here, and every later one, fails");
    }
    if (faults.fail_lookup != 0) {
        if (faults.fail_later_lookups) {
            m_host.locator.FailLookupsFrom(faults.fail_lookup, faults.lookup_failure);
        } else {
            m_host.locator.FailOneLookup(faults.fail_lookup, faults.lookup_failure);
        }
        m_report->Line("fault: service lookup " + std::to_string(faults.fail_lookup) + " counted from here" +
                       (faults.fail_later_lookups ? ", and every later one," : " (only that one)") + " fails with " +
                       ResultText(faults.lookup_failure));
    }
    if (faults.null_lookup != 0) {
        m_host.locator.NullOneLookup(faults.null_lookup);
        m_report->Line("fault: service lookup " + std::to_string(faults.null_lookup) +
                       " counted from here (only that one) succeeds with a null pointer");
    }
    if (faults.refuse_enlargements) {
        m_host.tracer.RefuseEnlargements();
        m_report->Line("fault: every enlargement of a message's buffer is refused with " +
                       ResultText(oru::result::OutOfMemory));
    }
    if (faults.fail_prepare) {
        m_host.tracer.FailPrepareMsg(faults.prepare_failure);
        m_report->Line("fault: every new message (PrepareMsg) is answered " + ResultText(faults.prepare_failure) +
                       " without a buffer");
    }
    if (faults.no_level_answer) {
        m_host.tracer.AnswerLevelQuery(false);
        m_report->Line("fault: the tracer does not answer the level query");
    }
    // The window is started without a heap fault as well, because Unload later asks it for the
    // blocks that the module's calls left behind.
    if (m_settings.window != nullptr) {
        m_settings.window->Start(faults.fail_heap);
        if (faults.fail_heap != 0) {
            m_report->Line("fault: process-heap allocation " + std::to_string(faults.fail_heap) +
                           " inside the module's calls (only that one) fails");
        }
    }
}

bool RoadDriver::Load() {
    m_report->Step("load " + m_settings.module_path);
    m_report->Call("load");
    // Must be taken before the module is loaded. Unload compares it with the objects mapped at the
    // end to find out whether something stayed in the process.
    m_objects_before_load = LoadedObjects();
    if (!m_loader.Load(m_settings.module_path)) {
        Fatal(m_loader.Error());
        return false;
    }
    m_report->Line("loaded; entries oruGetObjectFactory and oruCanUnloadModule found");
    return true;
}

// Checks a result on two levels. The precise code is compared only when Exact() holds. With
// object_expected, success must come with an object and failure without one, whatever the code is:
// under a fault OutOfMemory and no object passes, while Ok and no object fails.
void RoadDriver::ExpectResult(const std::string& call, int got, int expected, bool object_expected, bool has_object) {
    const CheckPoint point(*m_report, call + ": result", m_settings.check);
    if (Exact()) {
        Expect(got == expected, call + " returned " + ResultText(got) + ", expected " + ResultText(expected));
    }
    if (object_expected) {
        Expect(got < 0 || has_object, call + " returned " + ResultText(got) + " without its object");
        Expect(got >= 0 || !has_object, call + " returned " + ResultText(got) + " and still wrote an object");
    }
}

// Takes the lines gathered for the step and compares them with the expected ones. Each step has to
// call this before the next begins, since lines that are not taken here would be blamed on a later
// step.
void RoadDriver::ExpectTrace(const std::string& call, const std::vector<ExpectedLine>& expected) {
    const CheckPoint point(*m_report, call + ": lines", m_settings.check);
    const StepTrace trace = m_report->TakeTrace();
    // A fault noted by the host's tracer breaks the tracing contract itself, so it counts outside
    // check mode too.
    for (const std::string& fault : trace.faults) Fatal(call + ": host tracer fault: " + fault);
    // When exact comparison is off, lines may be missing because a step broke off early. A line
    // that did arrive must still be one of the expected ones or have the Error level; order and
    // number are not compared.
    if (!Exact()) {
        for (const auto& message : trace.messages) {
            bool known = message.level == oru::ITracer::Error;
            for (const ExpectedLine& line : expected) known = known || (line.level == message.level && line.Matches(message.text));
            Expect(known, call + ": unexpected line [" + std::to_string(message.level) + "] " + Quoted(message.text));
        }
        return;
    }
    // Two lists come from the same expectation. With a host level of 300 and expected lines at 200
    // and 400, only the first is in shown, because the host declines the second, but both levels
    // must appear among the begun messages.
    std::vector<ExpectedLine> shown;
    for (const ExpectedLine& line : expected) {
        if (line.level <= m_settings.level) shown.push_back(line);
    }
    // Every message the module begins, declined by the host's level or not.
    std::vector<unsigned> levels;
    for (const ExpectedLine& line : expected) levels.push_back(line.level);
    Expect(trace.prepare_levels == levels, call + ": the host tracer got new messages (PrepareMsg) at levels [" +
                                               Joined(trace.prepare_levels) + "], expected [" + Joined(levels) +
                                               "]");
    // One size is recorded per begun message, so this compares the number of messages as well as
    // the size each asked for.
    Expect(trace.prepare_sizes == std::vector<unsigned>(levels.size(), m_golden.RequestedSize()),
           call + ": the host tracer got new messages (PrepareMsg) of sizes [" + Joined(trace.prepare_sizes) +
               "], expected " + std::to_string(m_golden.RequestedSize()) + " each");
    // Runs to the end of the longer list, so that missing and surplus lines are both noticed. The
    // first of these ends the loop, while a line that merely differs is reported and the
    // comparison goes on.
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
        // A single request of the golden size is due; a second entry would mean that the module
        // asked for a larger buffer for this line.
        Expect(message.sizes == std::vector<unsigned>{m_golden.RequestedSize()},
               call + ": the line's buffer requests were " +
                   (message.sizes.empty() ? std::string("none") : Joined(message.sizes)) + ", expected one of " +
                   std::to_string(m_golden.RequestedSize()) + " bytes");
    }
    // A message that got a buffer has to be submitted, even if its text was as expected so far.
    Expect(trace.open_messages == 0,
           call + ": " + std::to_string(trace.open_messages) + " messages begun and never submitted");
}

// Prints the counts in any case and compares them only when Exact() holds. The expectation is
// worked out from which members are set, so a stage must store or clear its member before it calls
// this.
void RoadDriver::ExpectCounts(const std::string& after) {
    m_report->PrintCounts();
    if (!Exact()) return;
    const CheckPoint point(*m_report, "after " + after + ": references and blocks", true);
    // What the module holds on the host while its objects live: the tagging
    // tracer and the locator wrapper (alive while the service factory, the
    // service or a session lives) keep allocator 2, tracer 3, locator 2; the
    // service factory, the service and each session keep one allocator
    // reference each; the service factory is the one block.
    const bool wrappers = m_service_factory != nullptr || m_service != nullptr || m_http_session != nullptr ||
                          m_mail_session != nullptr;
    HostCounts expected = m_start;
    // The comparisons add 0 or 1 each. With the service factory and the service alive and no
    // session, the allocator is due 2 + 1 + 1 = 4 references above the baseline, the tracer 3 and
    // the locator 2, with one block live. The session factories add nothing, being interfaces of
    // the service.
    expected.allocator_references += (wrappers ? 2 : 0) + (m_service_factory != nullptr) + (m_service != nullptr) +
                                     (m_http_session != nullptr) + (m_mail_session != nullptr);
    expected.tracer_references += wrappers ? 3 : 0;
    expected.locator_references += wrappers ? 2 : 0;
    expected.live_blocks += m_service_factory != nullptr ? 1 : 0;
    HostCounts got = m_host.Counts();
    expected.live_bytes = got.live_bytes;  // the object's size depends on the platform
    Expect(got == expected, "after " + after + ": host has " + Describe(got) + ", expected " +
                                Describe(expected));
}

// Asks the module whether it could be unloaded: False is due while it has live objects and Ok when
// it has none. The answer is printed in any case.
void RoadDriver::ExpectLiveAnswer(const std::string& after, int expected) {
    const int answer = Enter("oruCanUnloadModule", [&] { return m_loader.CanUnloadModule()(); });
    m_report->Result("oruCanUnloadModule()", answer);
    // With a shared module, objects that belong to other users may be alive too, so the answer
    // says nothing certain about this road.
    if (Exact() && !m_settings.shared_module) {
        const CheckPoint point(*m_report, "after " + after + ": live-object answer", true);
        Expect(answer == expected, "after " + after + ": oruCanUnloadModule() returned " + ResultText(answer) +
                                       ", expected " + ResultText(expected));
    }
}

// Gets the module's first object and tries QueryInterface on it, once with an interface it must
// answer and once with one it must refuse. A failed call ends the stage early with m_factory null,
// which keeps all later stages from running.
void RoadDriver::GetFactoryObject() {
    const std::string call = "oruGetObjectFactory(locator, 0xd0ffbc1e, &factory)";
    m_report->Step(call);
    const int result = Enter("oruGetObjectFactory", [&] {
        return m_loader.GetObjectFactory()(&m_host.locator, AntiPhishingFactoryClassId, &m_factory);
    });
    Stopped("oruGetObjectFactory", result);
    m_report->Result(call, result);
    // Has to come before the pointer is reset below, so that a failed call which still wrote an
    // object is noticed.
    ExpectResult(call, result, oru::result::Ok, true, m_factory != nullptr);
    if (result < 0) m_factory = nullptr;  // never touch what a failed call left behind
    ExpectTrace(call, {});
    ExpectCounts(call);
    ExpectLiveAnswer(call, m_factory != nullptr ? oru::result::False : oru::result::Ok);
    if (m_factory == nullptr) return;

    void* out = nullptr;
    const int query = Enter("QueryInterface", [&] { return m_factory->QueryInterface(oru::IObjectFactory::IID, &out); });
    m_report->Result("factory->QueryInterface(" + InterfaceName(oru::IObjectFactory::IID) + ")", query);
    ExpectResult("factory->QueryInterface(IObjectFactory)", query, oru::result::Ok, true, out != nullptr);
    Expect(query < 0 || out == m_factory, "factory->QueryInterface(IObjectFactory) gave another object");
    if (query >= 0 && out != nullptr) {
        // The successful query added a reference. Giving it back must leave 1, the reference that
        // m_factory holds until ReleaseAll.
        const int count = Enter("Release", [&] { return static_cast<oru::IObjectFactory*>(out)->Release(); });
        m_report->Line("Release() of the queried pointer -> count " + std::to_string(count));
        Expect(!Exact() || count == 1, "the factory object's count after query and release is " +
                                           std::to_string(count) + ", expected 1");
    }
    // A marker that is neither null nor a real object. Starting from null, a module that leaves
    // *out untouched could not be told from one that nulls it.
    out = reinterpret_cast<void*>(1);
    const int other = Enter("QueryInterface", [&] { return m_factory->QueryInterface(IAntiPhishingService::IID, &out); });
    m_report->Result("factory->QueryInterface(" + InterfaceName(IAntiPhishingService::IID) + ")", other);
    ExpectResult("factory->QueryInterface(IAntiPhishingService)", other, oru::result::NoInterface, false, false);
    Expect(other >= 0 || out == nullptr, "factory->QueryInterface(IAntiPhishingService) failed without nulling *out");
    // If the interface is answered after all, the reference is returned so that it does not upset
    // the counts of later steps. The marker is excluded because it must not be called.
    if (other >= 0 && out != nullptr && out != reinterpret_cast<void*>(1)) {
        Enter("Release", [&] { return static_cast<oru::IObject*>(out)->Release(); });
    }
    ExpectTrace("factory->QueryInterface", {});
}

// Calls the entry and the factory object with arguments they must reject. The results are checked
// but not passed to Stopped, and an object handed out by mistake is released, so the road can
// continue afterwards.
void RoadDriver::EntryMisuse() {
    m_report->Step("misuse: entry and factory object");
    // Starts as a non-null address so that the check below can see the module setting it to null.
    // The address is compared and not called.
    oru::IObjectFactory* unserved = reinterpret_cast<oru::IObjectFactory*>(g_stale_service_storage);
    int result = Enter("oruGetObjectFactory", [&] { return m_loader.GetObjectFactory()(&m_host.locator, 0, &unserved); });
    m_report->Result("oruGetObjectFactory(locator, 0 (a class the module does not serve), &factory)", result);
    // The usual object check is switched off here because the pointer starts out non-null; the
    // next line checks it instead.
    ExpectResult("oruGetObjectFactory(class 0)", result, oru::result::NotImplemented, false, false);
    Expect(unserved == nullptr, "oruGetObjectFactory(class 0) did not set *factory to null");
    if (result >= 0 && unserved != nullptr &&
        unserved != reinterpret_cast<oru::IObjectFactory*>(g_stale_service_storage)) {
        Enter("Release", [&] { return unserved->Release(); });
    }

    result = Enter("oruGetObjectFactory", [&] {
        return m_loader.GetObjectFactory()(&m_host.locator, AntiPhishingFactoryClassId, nullptr);
    });
    m_report->Result("oruGetObjectFactory(locator, 0xd0ffbc1e, null)", result);
    ExpectResult("oruGetObjectFactory with a null out-pointer", result, oru::result::InvalidArgument, false, false);

    void* out = nullptr;
    result = Enter("CreateInstance", [&] { return m_factory->CreateInstance(nullptr, IAntiPhishingServiceFactory::IID, &out); });
    m_report->Result("factory->CreateInstance(null locator, " + InterfaceName(IAntiPhishingServiceFactory::IID) + ")",
                    result);
    ExpectResult("CreateInstance with a null locator", result, oru::result::InvalidArgument, true, out != nullptr);
    if (result >= 0 && out != nullptr) Enter("Release", [&] { return static_cast<oru::IObject*>(out)->Release(); });

    out = nullptr;
    result = Enter("CreateInstance", [&] { return m_factory->CreateInstance(&m_host.locator, IAntiPhishingService::IID, &out); });
    m_report->Result("factory->CreateInstance(locator, " + InterfaceName(IAntiPhishingService::IID) +
                        " (an interface the object does not answer))",
                    result);
    ExpectResult("CreateInstance of an unanswered interface", result, oru::result::NoInterface, true, out != nullptr);
    if (result >= 0 && out != nullptr) Enter("Release", [&] { return static_cast<oru::IObject*>(out)->Release(); });
    // One check covers all the calls above: none of them may write a line or change what the
    // module holds on the host.
    ExpectTrace("misuse of the entry and the factory object", {});
    ExpectCounts("misuse of the entry and the factory object");
    ExpectLiveAnswer("misuse of the entry and the factory object", oru::result::False);
}

// Creates the object on which the service is later asked for. The reference the module returns is
// kept in m_service_factory until ReleaseAll.
void RoadDriver::CreateServiceFactory() {
    const std::string call =
        "factory->CreateInstance(locator, " + InterfaceName(IAntiPhishingServiceFactory::IID) + ", &object)";
    m_report->Step(call);
    void* out = nullptr;
    const int result = Enter("CreateInstance", [&] {
        return m_factory->CreateInstance(&m_host.locator, IAntiPhishingServiceFactory::IID, &out);
    });
    Stopped("CreateInstance", result);
    m_report->Result(call, result);
    ExpectResult("CreateInstance(IAntiPhishingServiceFactory)", result, oru::result::Ok, true, out != nullptr);
    // Success with a null object leaves the member null, so the later stages are skipped in that
    // case as well.
    if (result >= 0) m_service_factory = static_cast<IAntiPhishingServiceFactory*>(out);
    ExpectTrace("CreateInstance(IAntiPhishingServiceFactory)", {});
    ExpectCounts("CreateInstance(IAntiPhishingServiceFactory)");
}

// Tries three wrong argument sets on CreateAntiPhishingService. Each must fail, leave the caller's
// pointer as it was and write exactly one line about the rejected argument.
void RoadDriver::ServiceFactoryMisuse() {
    struct Case {
        const char* call;
        bool null_io;
        bool null_out;
        bool stale_out;
        // Handed to m_golden.ArgumentCheck to form the line expected for this case.
        int line;
    };
    const Case cases[] = {
        {"CreateAntiPhishingService(null io, &service)", true, false, false, 67},
        {"CreateAntiPhishingService(io, null)", false, true, false, 68},
        {"CreateAntiPhishingService(io, &service) with service already set", false, false, true, 69},
    };
    // Plays a service pointer that is already set. It is only compared, as there is no object
    // behind it.
    auto* const stale = reinterpret_cast<IAntiPhishingService*>(g_stale_service_storage);
    for (const Case& c : cases) {
        m_report->Step(std::string("misuse: ") + c.call);
        IAntiPhishingService* service = c.stale_out ? stale : nullptr;
        const int result = Enter("CreateAntiPhishingService", [&] {
            return m_service_factory->CreateAntiPhishingService(c.null_io ? nullptr : &m_host.io,
                                                                c.null_out ? nullptr : &service);
        });
        m_report->Result(c.call, result);
        // In the case with the null out-pointer the module does not get the address of the local
        // variable, so there is nothing to say about it.
        if (!c.null_out) {
            const bool kept = service == (c.stale_out ? stale : nullptr);
            m_report->Line(std::string("*service ") + (kept ? "kept as it was (" : "CHANGED (was ") +
                          (c.stale_out ? "set" : "null") + ")");
        }
        ExpectResult(c.call, result, oru::result::Unexpected, false, false);
        // Applies under faults too, where the precise code is not compared: a wrong call must not
        // succeed for any reason.
        Expect(result < 0, std::string(c.call) + " succeeded");
        Expect(service == (c.stale_out ? stale : nullptr), std::string(c.call) + " changed *service");
        if (service != nullptr && service != stale) Enter("Release", [&] { return service->Release(); });  // a module that created one anyway
        ExpectTrace(c.call, {m_golden.ArgumentCheck(c.line)});
        ExpectCounts(c.call);
    }
}

// Creates the service, which must write one line before and one after the creation.
void RoadDriver::CreateService() {
    const std::string call = "CreateAntiPhishingService(io, &service)";
    m_report->Step(call);
    IAntiPhishingService* service = nullptr;
    const int result = Enter("CreateAntiPhishingService", [&] { return m_service_factory->CreateAntiPhishingService(&m_host.io, &service); });
    Stopped("CreateAntiPhishingService", result);
    m_report->Result(call, result);
    ExpectResult(call, result, oru::result::Ok, true, service != nullptr);
    if (result >= 0 && service != nullptr) {
        m_service = service;
        // Starts the expected reference count of the service. GetSessionFactories adds 1 for each
        // interface it gets, since all three share one count; with both, the count is 3, and the
        // releases must then leave 2, 1 and 0.
        m_service_references = 1;
    }
    ExpectTrace(call, {m_golden.CreatingService(), m_golden.ServiceCreated()});
    ExpectCounts(call);
}

// Fetches the two session factories independently, so a failure of the first does not keep the
// mail part of the road from running.
void RoadDriver::GetSessionFactories() {
    m_report->Step("service->GetHttpSessionFactory(&http), service->GetMailSessionFactory(&mail)");
    IHttpSessionFactory* http = nullptr;
    int result = Enter("GetHttpSessionFactory", [&] { return m_service->GetHttpSessionFactory(&http); });
    Stopped("GetHttpSessionFactory", result);
    m_report->Result("GetHttpSessionFactory(&http)", result);
    ExpectResult("GetHttpSessionFactory", result, oru::result::Ok, true, http != nullptr);
    if (result >= 0 && http != nullptr) {
        m_http_factory = http;
        ++m_service_references;
    }
    IMailSessionFactory* mail = nullptr;
    result = Enter("GetMailSessionFactory", [&] { return m_service->GetMailSessionFactory(&mail); });
    Stopped("GetMailSessionFactory", result);
    m_report->Result("GetMailSessionFactory(&mail)", result);
    ExpectResult("GetMailSessionFactory", result, oru::result::Ok, true, mail != nullptr);
    if (result >= 0 && mail != nullptr) {
        m_mail_factory = mail;
        ++m_service_references;
    }
    ExpectTrace("the session factory getters", {});
    ExpectCounts("the session factory getters");
}

// Passes null where the service and its session factories must write a result. Each call has to
// answer InvalidArgument without a line or a change in the counts.
void RoadDriver::ServiceMisuse() {
    m_report->Step("misuse: null out-pointers and a null DKIM flag");
    struct Case {
        const char* call;
        int result;
    };
    const AnalysisOptions options{};
    const HttpSessionParams params{};
    // The calls are made while the table is being filled, in the order written, before any result
    // is printed. Their lines are therefore checked together at the end.
    const Case cases[] = {
        {"GetHttpSessionFactory(null)", Enter("GetHttpSessionFactory", [&] { return m_service->GetHttpSessionFactory(nullptr); })},
        {"GetMailSessionFactory(null)", Enter("GetMailSessionFactory", [&] { return m_service->GetMailSessionFactory(nullptr); })},
        {"http->CreateSession(options, url, params, null)",
         m_http_factory != nullptr ? Enter("CreateSession", [&] { return m_http_factory->CreateSession(options, "http://example.test/", params, nullptr); })
                                   : oru::result::InvalidArgument},
        {"mail->CreateSession(options, null)",
         m_mail_factory != nullptr ? Enter("CreateSession", [&] { return m_mail_factory->CreateSession(options, nullptr); })
                                   : oru::result::InvalidArgument},
        {"GetDKIMIsWhiteDomain(domain, null)",
         Enter("GetDKIMIsWhiteDomain", [&] { return m_service->GetDKIMIsWhiteDomain(m_message.domain.c_str(), nullptr); })},
    };
    for (const Case& c : cases) {
        m_report->Result(c.call, c.result);
        ExpectResult(c.call, c.result, oru::result::InvalidArgument, false, false);
    }
    ExpectTrace("misuse of the service", {});
    ExpectCounts("misuse of the service");
}

// Judges one finished session operation. The result is an argument, so the call through Enter has
// already run when this starts. Success and a single line with the session's tag and the
// operation's name are due.
void RoadDriver::SessionCall(const std::string& call, int result, const std::string& tag, const char* operation) {
    m_report->Result(call, result);
    // Session operations never fail, faults or not.
    Expect(result == oru::result::Ok, call + " returned " + ResultText(result) + ", expected 0x00000000 (No error)");
    ExpectTrace(call, {m_golden.SessionLine(tag, operation)});
}

// Asks either kind of session for its verdict; both offer the same two methods. GetVerdict must
// leave the record alone, and GetHeuristicVerdictInfo must set its first byte and nothing else.
template <class Session>
void RoadDriver::VerdictCalls(Session* session, const std::string& kind, const std::string& tag) {
    RecordWindow<Verdict> verdict;
    m_report->Line("Verdict before: " + verdict.Before());
    SessionCall("GetVerdict(verdict)", Enter("GetVerdict", [&] { return session->GetVerdict(*verdict.record); }), tag, "GetVerdict");
    m_report->Line("Verdict after:  " + verdict.After());
    Expect(verdict.Unchanged(), kind + " GetVerdict wrote into the Verdict record");

    // The first byte starts at 0 instead of the sentinel, so the record begins with its flag
    // clear. From 00 ab ab it must become 01 ab ab, with the rest of the window still ab.
    RecordWindow<HeuristicVerdictInfo> info(0);
    m_report->Line("HeuristicVerdictInfo before: " + info.Before());
    SessionCall("GetHeuristicVerdictInfo(info)", Enter("GetHeuristicVerdictInfo", [&] { return session->GetHeuristicVerdictInfo(*info.record); }), tag,
                "GetHeuristicVerdictInfo");
    m_report->Line("HeuristicVerdictInfo after:  " + info.After() + " (leading flag " +
                  (info.bytes[0] == 1 ? "set" : "NOT set") + ")");
    Expect(info.OnlyFirstByteIs(1), kind + " GetHeuristicVerdictInfo: expected only the first byte set to 01, got " +
                                        info.After());
}

// Creates a session for the page, feeds it the page in one piece and asks for the verdict. The URL
// is made from the page's path, while the content comes from m_page.
void RoadDriver::HttpSession() {
    const std::string url = "file://" + m_settings.page_path;
    const std::string call = "http->CreateSession(options, " + Quoted(url) + ", params, &session)";
    m_report->Step(call);
    const AnalysisOptions options{};
    const HttpSessionParams params{};
    IHttpSession* session = nullptr;
    const int result = Enter("CreateSession", [&] { return m_http_factory->CreateSession(options, url.c_str(), params, &session); });
    Stopped("CreateSession", result);
    m_report->Result("CreateSession", result);
    ExpectResult("http CreateSession", result, oru::result::Ok, true, session != nullptr);
    // Without a session there is nothing to feed, but the failed creation must still have written
    // no unexpected line and left no reference behind.
    if (result < 0 || session == nullptr) {
        ExpectTrace("http CreateSession", {});
        ExpectCounts("http CreateSession");
        return;
    }
    // Stored before the checks, because ExpectCounts expects one more allocator reference once
    // this member is set.
    m_http_session = session;
    ExpectTrace("http CreateSession", {});
    ExpectCounts("http CreateSession");

    m_report->Step("http session: the page, then a verdict");
    const auto* begin = reinterpret_cast<const unsigned char*>(m_page.data());
    // A half-open range that points into m_page without copying it. An empty page gives a range
    // whose two ends are equal.
    const oru::types::range_t<const unsigned char*> html{begin, begin + m_page.size()};
    SessionCall("AppendHtml(" + std::to_string(m_page.size()) + " bytes of HTML)", Enter("AppendHtml", [&] { return session->AppendHtml(html); }),
                m_golden.http_tag, "AppendHtml");

    VerdictCalls(session, "http", m_golden.http_tag);
}

// Creates a mail session, gives it the pieces of the parsed message one by one and asks for the
// verdict. Pieces the message lacks are passed as null, and those calls must succeed just the
// same.
void RoadDriver::MailSession() {
    const std::string call = "mail->CreateSession(options, &session)";
    m_report->Step(call);
    const AnalysisOptions options{};
    IMailSession* session = nullptr;
    const int result = Enter("CreateSession", [&] { return m_mail_factory->CreateSession(options, &session); });
    Stopped("CreateSession", result);
    m_report->Result("CreateSession", result);
    ExpectResult("mail CreateSession", result, oru::result::Ok, true, session != nullptr);
    if (result < 0 || session == nullptr) {
        ExpectTrace("mail CreateSession", {});
        ExpectCounts("mail CreateSession");
        return;
    }
    m_mail_session = session;
    ExpectTrace("mail CreateSession", {});
    ExpectCounts("mail CreateSession");

    m_report->Step("mail session: the message's pieces, then a verdict");
    const MailMessage& m = m_message;
    // The stub stands for the content of the piece; its pointer is passed only if the message has
    // such a piece.
    oru::IIO* text = m.text.present ? &m_text_io : nullptr;
    oru::IIO* image = m.image.present ? &m_image_io : nullptr;
    oru::IIO* attachment = m.attachment.present ? &m_attachment_io : nullptr;
    SessionCall(std::string("AddText(") +
                    (text != nullptr ? "io of the text, " + std::to_string(m.text.body.size()) + " bytes" : "null") + ")",
                Enter("AddText", [&] { return session->AddText(text); }), m_golden.mail_tag, "AddText");
    SessionCall(std::string("AddImage(") +
                    (image != nullptr ? "io of the " + m.image.content_type + " image" : "null") + ")",
                Enter("AddImage", [&] { return session->AddImage(image); }), m_golden.mail_tag, "AddImage");
    SessionCall("AddAttachment(" + (m.attachment.present ? Quoted(m.attachment.name) : "null") + ", " +
                    (m.attachment.present ? Quoted(m.attachment.content_type) : "null") + ", " +
                    (attachment != nullptr ? "io" : "null") + ")",
                Enter("AddAttachment",
                      [&] {
                          // An attachment without a file name gives a null name beside its type,
                          // while a missing attachment gives null for all three arguments.
                          return session->AddAttachment(OrNull(m.attachment.name, m.attachment.present),
                                                        OrNull(m.attachment.content_type, m.attachment.present),
                                                        attachment);
                      }),
                m_golden.mail_tag, "AddAttachment");
    RecordWindow<UrlInfo> url_info;
    SessionCall("AddUrl(" + (m.url.empty() ? std::string("null") : Quoted(m.url)) + ", info)",
                Enter("AddUrl", [&] { return session->AddUrl(OrNull(m.url), *url_info.record); }), m_golden.mail_tag, "AddUrl");
    // AddUrl takes the record by reference but is due to write nothing to it, so the sentinel
    // bytes must all be in place.
    Expect(url_info.Unchanged(), "mail AddUrl wrote into the UrlInfo record");
    SessionCall("SetObjectOrigin(" + (m.origin.empty() ? std::string("null") : Quoted(m.origin)) + ")",
                Enter("SetObjectOrigin", [&] { return session->SetObjectOrigin(OrNull(m.origin)); }), m_golden.mail_tag, "SetObjectOrigin");
    SessionCall("SetMessageSubject(" + (m.subject.empty() ? std::string("null") : Quoted(m.subject)) + ")",
                Enter("SetMessageSubject", [&] { return session->SetMessageSubject(OrNull(m.subject)); }), m_golden.mail_tag, "SetMessageSubject");

    VerdictCalls(session, "mail", m_golden.mail_tag);
    // The session is expected to accept these objects without using them, so one call on any of
    // the three is an error. Unload looks at them again, together with their reference counts.
    for (const IoStub* io : {&m_text_io, &m_image_io, &m_attachment_io}) {
        Expect(io->Calls() == 0, "the mail session called an IIO object");
    }
}

// Asks the service about the sender's domain. An empty domain, from a message without a usable
// sender, is passed as an empty string and not as null.
void RoadDriver::Dkim() {
    const std::string call = "service->GetDKIMIsWhiteDomain(" + Quoted(m_message.domain) + ", &white)";
    m_report->Step(call);
    // Starts as true, the opposite of the expected answer, so that a call which writes nothing is
    // noticed.
    bool white = true;
    const int result = Enter("GetDKIMIsWhiteDomain", [&] { return m_service->GetDKIMIsWhiteDomain(m_message.domain.c_str(), &white); });
    Stopped("GetDKIMIsWhiteDomain", result);
    m_report->Result("GetDKIMIsWhiteDomain", result);
    m_report->Line(std::string("white: true before, ") + (white ? "true" : "false") + " after");
    Expect(result == oru::result::Ok, "GetDKIMIsWhiteDomain returned " + ResultText(result));
    Expect(!white, "GetDKIMIsWhiteDomain answered that " + Quoted(m_message.domain) + " is a white domain");
    ExpectTrace("GetDKIMIsWhiteDomain", {});
}

// Checks what a release left behind. The member of the released object must already be null, since
// both the live answer and the counts are worked out from the members.
void RoadDriver::AfterRelease(const std::string& what) {
    ExpectTrace(what, {});
    // The session factories need no mention: they are interfaces of the service, and m_service is
    // still set while they are being released.
    const bool alive = m_factory != nullptr || m_service_factory != nullptr || m_service != nullptr ||
                       m_http_session != nullptr || m_mail_session != nullptr;
    ExpectLiveAnswer(what, alive ? oru::result::False : oru::result::Ok);
    ExpectCounts(what);
}

// Releases whatever the road created, in the reverse order of its creation, and checks the module
// after each release. Members that are null are passed over, so a road that stopped early needs no
// special treatment.
void RoadDriver::ReleaseAll() {
    struct Release {
        const char* name;
        oru::IObject* object;
        // The table holds copies of the pointers, so the member itself has to be cleared through
        // this function.
        void (*clear)(RoadDriver&);
        bool service;  // one of the service's three interfaces
    };
    const Release releases[] = {
        {"mail session", m_mail_session, [](RoadDriver& r) { r.m_mail_session = nullptr; }, false},
        {"http session", m_http_session, [](RoadDriver& r) { r.m_http_session = nullptr; }, false},
        {"mail session factory", m_mail_factory, [](RoadDriver& r) { r.m_mail_factory = nullptr; }, true},
        {"http session factory", m_http_factory, [](RoadDriver& r) { r.m_http_factory = nullptr; }, true},
        {"service", m_service, [](RoadDriver& r) { r.m_service = nullptr; }, true},
        {"service factory", m_service_factory, [](RoadDriver& r) { r.m_service_factory = nullptr; }, false},
        {"factory object", m_factory, [](RoadDriver& r) { r.m_factory = nullptr; }, false},
    };
    for (const Release& release : releases) {
        if (release.object == nullptr) continue;
        const std::string call = std::string(release.name) + "->Release()";
        m_report->Step(call);
        const int count = Enter("Release", [&] { return release.object->Release(); });
        // Cleared before the checks and right after the call, since the object may be gone by now.
        release.clear(*this);
        // The three interfaces of the service count down together; each other object is due to
        // reach 0 with its single release. The counter moves even when the comparison below is
        // skipped, which keeps it in step.
        const int expected = release.service ? --m_service_references : 0;
        m_report->Line("count " + std::to_string(count));
        if (Exact()) {
            Expect(count == expected, call + " left count " + std::to_string(count) + ", expected " +
                                          std::to_string(expected));
        }
        AfterRelease(call);
    }
}

// Looks for configured faults that did not take effect because the road made too few allocations
// or lookups. Such a run tells nothing about the fault, so it is reported and flagged, though not
// failed.
void RoadDriver::FaultsReached() {
    const RoadFaults& faults = m_settings.faults;
    std::vector<std::string> unreached;
    if (faults.fail_allocation != 0 && m_host.allocator.FailedAllocations() == 0) {
        unreached.push_back("host allocation " + std::to_string(faults.fail_allocation) +
                            " was never reached: the road made " +
                            Counted(m_host.allocator.AllocateCalls(), "host allocation"));
    }
    const std::size_t lookups = m_host.locator.Lookups();
    for (const std::size_t kth : {faults.fail_lookup, faults.null_lookup}) {
        // Lookup 5 of a road that made only 3 was not reached. A number of 0 means that the fault
        // was not asked for.
        if (kth != 0 && lookups < kth) {
            unreached.push_back("service lookup " + std::to_string(kth) + " was never reached: the road made " +
                                Counted(lookups, "service lookup"));
        }
    }
    if (faults.fail_heap != 0 && m_settings.window != nullptr && m_settings.window->Failures() == 0) {
        unreached.push_back("process-heap allocation " + std::to_string(faults.fail_heap) +
                            " was never reached: the module's calls made " +
                            Counted(m_settings.window->Allocations(), "process-heap allocation"));
    }
    if (unreached.empty()) return;
    m_fault_unreached = true;
    m_report->Step("faults");
    for (const std::string& line : unreached) m_report->Line(line);
}

// Makes the final comparison and unloads the module. The failures found here are fatal, with or
// without check mode, because a module must return what it took even after an injected fault.
void RoadDriver::Unload() {
    m_report->Step("oruCanUnloadModule() after every release");
    const int answer = Enter("oruCanUnloadModule", [&] { return m_loader.CanUnloadModule()(); });
    m_report->Result("oruCanUnloadModule()", answer);
    m_report->PrintCounts();
    const HostCounts now = m_host.Counts();
    // The module must neither call these four objects nor keep a reference to them. The first
    // offender is enough, so the loop ends there.
    for (const IoStub* io : {&m_host.io, &m_text_io, &m_image_io, &m_attachment_io}) {
        if (io->Calls() != 0 || io->References() != 0) {
            Fatal("the module called an IIO object " + std::to_string(io->Calls()) + " times and keeps " +
                  std::to_string(io->References()) + " references on it");
            break;
        }
    }
    // The counts were read before the unload and must equal the baseline again. A difference fails
    // the road but does not by itself prevent the unload.
    if (now != m_start) {
        Fatal("after every release the host has " + Describe(now) + ", expected " +
              Describe(m_start));
    }
    // Objects that are still alive have their code in the module, so it stays mapped in this case.
    // For a shared module the answer may concern objects of others and is not held against it.
    if (answer != oru::result::Ok && !m_settings.shared_module) {
        Fatal("after every release oruCanUnloadModule() returned " + ResultText(answer) +
              ": the module keeps live objects");
        m_report->Line("the module is not unloaded");
        return;
    }
    m_report->Step("unload");
    if (!m_loader.Unload()) {
        Fatal(m_loader.Error());
        return;
    }
    m_report->Line("unloaded");
    if (m_settings.window != nullptr) {
        // Counted after the unload, since static objects of the module may free their blocks only
        // while it is being unloaded.
        const std::size_t blocks = m_settings.window->LiveBlocks();
        // A successful dlclose does not have to unmap the object, so the list of mapped objects is
        // compared with the one taken before the load.
        const std::vector<std::string> pinned = StillLoaded(m_objects_before_load);
        m_report->Line("process heap: " + Counted(blocks, "block") + " of the module's calls left");
        if (!pinned.empty()) {
            // A module that stays mapped keeps its static blocks legitimately.
            m_report->Line(pinned.front() + " stays loaded after the unload: its blocks are not judged");
        } else if (blocks != 0) {
            Fatal("after every release and the unload the module keeps " + Counted(blocks, "process-heap block"));
        }
    }
}

}  // namespace host
}  // namespace heurap
