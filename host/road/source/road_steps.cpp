// The road's table: every step a host takes with the module, with what it must give.
#include "heurap_road/road_steps.h"

#include <cstdlib>
#include <cstring>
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

// Builds the road as a list of steps, each holding closures that a driver runs later against a
// RoadState, together with the result, trace lines and state expected after the call. Objects
// travel through the state: a creating step leaves its new object in `handed`, and later steps
// fetch it with Held. Record arguments live in a sentinel-filled buffer that is copied before the
// call and compared after it, so a stray write shows. The steps are added in dependency order,
// from the module's entry to the releases, with misuse steps placed where the objects they need
// exist.
constexpr unsigned char kSentinel = 0xab;

// Stands for a pointer that the host forgot to reset; never called.
alignas(8) unsigned char g_stale_storage[8];

template <class T>
T* Stale() {
    // Only the address matters: it is non-null and differs from any object the module could hand
    // out, so a test can tell "left alone" from "set to null" and from "set to a new object". It
    // must not be dereferenced or released.
    return reinterpret_cast<T*>(g_stale_storage);
}

// Gives null for an absent part and also for an empty text. The pointer belongs to `text`, so the
// string must outlive the call that receives it.
const char* OrNull(const std::string& text, bool present = true) {
    return present && !text.empty() ? text.c_str() : nullptr;
}

// The session of an operation only one kind of session has. The other kind
// never gets the operation from its golden list: a table that asked it would
// be wrong, and stops the process.
IHttpSession* Http(IHttpSession* session) { return session; }
// OperationCall is compiled for both session types, and each of its branches must compile for
// either one. This overload lets the AppendHtml branch build for a mail session, although running
// it there ends the process.
[[noreturn]] IHttpSession* Http(IMailSession*) { std::abort(); }
IMailSession* Mail(IMailSession* session) { return session; }
[[noreturn]] IMailSession* Mail(IHttpSession*) { std::abort(); }

// The text is moved into the closure, so a label built from a temporary stays valid for as long as
// the step does.
RoadStep::Text Fixed(std::string text) {
    return [text = std::move(text)](const RoadState&) { return text; };
}

// Builds a record of type T at the start of the state's sentinel-filled
// record bytes, its first byte `first`, and keeps those bytes.
template <class T>
T& OpenRecord(RoadState& state, unsigned char first = kSentinel) {
    // The record is built in place in a fixed buffer, so a type that outgrows it must stop the
    // build rather than overrun the state.
    static_assert(sizeof(T) <= sizeof state.record, "record larger than its bytes");
    std::memset(state.record, kSentinel, sizeof state.record);
    T* record = new (state.record) T;
    // Set after construction, so that a constructor cannot overwrite it, and before the copy, so
    // that the later comparison starts from this value.
    state.record[0] = first;
    std::memcpy(state.record_before, state.record, sizeof state.record);
    return *record;
}

// Valid only after OpenRecord has built the same T in the buffer; that call ended the life of
// whatever record was there before.
template <class T>
T& Record(RoadState& state) {
    return *std::launder(reinterpret_cast<T*>(state.record));
}

// Compares the whole buffer rather than sizeof(T), so a write beyond the end of the record, into
// the sentinel bytes, counts as a change too.
bool RecordUnchanged(const RoadState& state) {
    return std::memcmp(state.record_before, state.record, sizeof state.record) == 0;
}

// Only the window's first byte changed, to `value`.
bool OnlyFirstByteIs(const RoadState& state, unsigned char value) {
    // The first byte is judged by its value alone and the others against the copy taken before the
    // call, so one stray byte after the flag fails the test.
    return state.record[0] == value &&
           std::memcmp(state.record_before + 1, state.record + 1, sizeof state.record - 1) == 0;
}

std::string RecordAfter(const RoadState& state) { return HexBytes(state.record, sizeof state.record); }
// The record's bytes before or after its call, as the step shows them.
RecordBytes Shown(const RoadState& state, const char* record, bool after, const char* remark = "") {
    const unsigned char* bytes = after ? state.record : state.record_before;
    // The length is passed explicitly, since the bytes may contain zeros that would otherwise end
    // the string early.
    return {record, after, std::string(reinterpret_cast<const char*>(bytes), sizeof state.record), remark};
}

// For objects that no slot of the state owns, such as one that a misuse call created against
// expectation. The pointer passes through void*, so its address must be that of its IObject part.
void ReleaseObject(RoadState& state, void* object) {
    state.Enter("Release", [object] { return static_cast<oru::IObject*>(object)->Release(); });
}

// A call that hands out an object of interface I through its out-pointer:
// the object goes to state.handed.
template <class I, class Call>
int HandOut(RoadState& state, Call call) {
    I* made = nullptr;
    const int result = call(&made);
    // Stored whatever the result was. The pointer starts as null, so a failed call that leaves the
    // out-pointer alone hands over null and not an old object.
    state.handed = made;
    return result;
}

// The condition for misuse steps that have no `on` object to tie them to the road's progress.
bool HasFactory(const RoadState& s) { return s.Held(RoadObject::Factory) != nullptr; }

// A careless host's call on `on`, shown as `label`.
struct MisuseCall {
    const char* label;
    RoadObject on;
    const char* call;
    std::function<int(RoadState&)> run;
};

// The misuse steps of `calls`, the first beginning the section `title`.
template <std::size_t N>
std::vector<RoadStep> MisuseSteps(const char* title, const MisuseCall (&calls)[N]) {
    std::vector<RoadStep> steps;
    for (const MisuseCall& c : calls) {
        RoadStep misuse;
        // The list is empty only for the first call, so the rest stay in the section it begins.
        // The result and the checks are left to the caller, who sets them on the returned steps.
        if (steps.empty()) misuse.title = Fixed(title);
        misuse.misuse = true;
        misuse.on = c.on;
        misuse.call = c.call;
        misuse.label = Fixed(c.label);
        misuse.run = c.run;
        steps.push_back(std::move(misuse));
    }
    return steps;
}

// Begins the road: the unload question while nothing exists yet, the factory object that the later
// steps hang on, and two queries on it, one that must succeed and one that must be refused.
void AddEntrySteps(std::vector<RoadStep>& steps) {
    RoadStep first;
    first.title = Fixed("oruCanUnloadModule() before any object");
    first.call = "oruCanUnloadModule";
    first.label = Fixed("oruCanUnloadModule()");
    // The first pair of parentheses fetches the entry point from the loader, the second calls it.
    first.run = [](RoadState& s) { return s.loader.CanUnloadModule()(); };
    first.result = oru::result::Ok;
    first.rule = ResultRule::Always;
    first.whole_module = true;
    first.name = Fixed("oruCanUnloadModule() before any object");
    steps.push_back(first);

    const std::string get = "oruGetObjectFactory(locator, 0xd0ffbc1e, &factory)";
    RoadStep factory;
    factory.title = Fixed(get);
    factory.call = "oruGetObjectFactory";
    factory.label = Fixed(get);
    factory.creates = RoadObject::Factory;
    factory.run = [](RoadState& s) {
        return HandOut<oru::IObjectFactory>(s, [&s](oru::IObjectFactory** out) {
            // The class id is the served one, in contrast to the 0 that AddEntryMisuseSteps
            // passes.
            return s.loader.GetObjectFactory()(&s.host.locator, AntiPhishingFactoryClassId, out);
        });
    };
    factory.result = oru::result::Ok;
    factory.failure = FailureSite::ObjectConstruction;
    factory.stops_road = true;
    factory.check_lines = true;
    factory.check_holdings = true;
    factory.check_live = true;
    steps.push_back(factory);

    RoadStep query;
    query.on = RoadObject::Factory;
    query.call = "QueryInterface";
    query.label = Fixed("factory->QueryInterface(" + InterfaceName(oru::IObjectFactory::IID) + ")");
    query.run = [](RoadState& s) {
        // Reset so that a failed query cannot leave an earlier step's pointer to be taken for its
        // answer.
        s.out = nullptr;
        const int result = s.Held(RoadObject::Factory)->QueryInterface(oru::IObjectFactory::IID, &s.out);
        s.handed = static_cast<oru::IObjectFactory*>(s.out);
        return result;
    };
    query.then = [](RoadState& s, int result) {
        // A query for the interface already held must give the same pointer. A failed query is
        // passed over here, because its result code is judged against `result`.
        s.Expect(result < 0 || s.out == s.Held<oru::IObjectFactory>(),
                 "factory->QueryInterface(IObjectFactory) gave another object");
        if (result < 0 || s.out == nullptr) return;
        void* const queried = s.out;
        // The successful query added a reference that this step must give back. The held factory
        // counts 1, the query makes it 2, and this release must bring it back to 1; the exact
        // number is demanded only when Exact() holds.
        const int count =
            s.Enter("Release", [queried] { return static_cast<oru::IObjectFactory*>(queried)->Release(); });
        s.Line("Release() of the queried pointer -> count " + std::to_string(count));
        s.Expect(!s.Exact() || count == 1,
                 "the factory object's count after query and release is " + std::to_string(count) + ", expected 1");
    };
    query.result = oru::result::Ok;
    query.name = Fixed("factory->QueryInterface(IObjectFactory)");
    query.out_object = true;
    steps.push_back(query);

    RoadStep other;
    other.on = RoadObject::Factory;
    other.call = "QueryInterface";
    other.label = Fixed("factory->QueryInterface(" + InterfaceName(IAntiPhishingService::IID) + ")");
    other.run = [](RoadState& s) {
        // A non-null marker, so that a module which refuses the interface but forgets to null the
        // out-pointer is noticed. It is excluded below, where a real object would be released.
        s.out = reinterpret_cast<void*>(1);
        return s.Held(RoadObject::Factory)->QueryInterface(IAntiPhishingService::IID, &s.out);
    };
    other.then = [](RoadState& s, int result) {
        s.Expect(result >= 0 || s.out == nullptr,
                 "factory->QueryInterface(IAntiPhishingService) failed without nulling *out");
        // The interface should be refused; if it is given all the same, its reference is returned
        // so that later counts and holdings are not disturbed.
        if (result >= 0 && s.out != nullptr && s.out != reinterpret_cast<void*>(1)) ReleaseObject(s, s.out);
    };
    other.result = oru::result::NoInterface;
    other.name = Fixed("factory->QueryInterface(IAntiPhishingService)");
    other.group = Fixed("factory->QueryInterface");
    other.check_lines = true;
    steps.push_back(other);
}

void AddEntryMisuseSteps(std::vector<RoadStep>& steps) {
    RoadStep unserved;
    unserved.title = Fixed("misuse: entry and factory object");
    unserved.misuse = true;
    unserved.when = HasFactory;
    unserved.call = "oruGetObjectFactory";
    unserved.label = Fixed("oruGetObjectFactory(locator, 0 (a class the module does not serve), &factory)");
    unserved.run = [](RoadState& s) {
        // Starts from a stale pointer rather than null, because with null at the start the check
        // for *factory == null would pass even if the module never touched it.
        s.factory_out = Stale<oru::IObjectFactory>();
        return s.loader.GetObjectFactory()(&s.host.locator, 0, &s.factory_out);
    };
    unserved.then = [](RoadState& s, int result) {
        s.Expect(s.factory_out == nullptr, "oruGetObjectFactory(class 0) did not set *factory to null");
        // Releases only what can be a real object: neither null nor the stale marker.
        if (result >= 0 && s.factory_out != nullptr && s.factory_out != Stale<oru::IObjectFactory>()) {
            ReleaseObject(s, s.factory_out);
        }
    };
    unserved.result = oru::result::NotImplemented;
    unserved.name = Fixed("oruGetObjectFactory(class 0)");
    steps.push_back(unserved);

    RoadStep null_out;
    null_out.misuse = true;
    null_out.when = HasFactory;
    null_out.call = "oruGetObjectFactory";
    null_out.label = Fixed("oruGetObjectFactory(locator, 0xd0ffbc1e, null)");
    null_out.run = [](RoadState& s) {
        // The locator and the class are the valid ones, so the null out-pointer is the only reason
        // to refuse.
        return s.loader.GetObjectFactory()(&s.host.locator, AntiPhishingFactoryClassId, nullptr);
    };
    null_out.result = oru::result::InvalidArgument;
    null_out.name = Fixed("oruGetObjectFactory with a null out-pointer");
    steps.push_back(null_out);

    struct Case {
        std::string label;
        const char* name;
        bool locator;
        unsigned iid;
        int result;
    };
    // Each case has one wrong argument: the first a null locator with a served interface, the
    // second a good locator with an interface the object does not answer. That ties the expected
    // code to one cause.
    const Case cases[] = {
        {"factory->CreateInstance(null locator, " + InterfaceName(IAntiPhishingServiceFactory::IID) + ")",
         "CreateInstance with a null locator", false, IAntiPhishingServiceFactory::IID, oru::result::InvalidArgument},
        {"factory->CreateInstance(locator, " + InterfaceName(IAntiPhishingService::IID) +
             " (an interface the object does not answer))",
         "CreateInstance of an unanswered interface", true, IAntiPhishingService::IID, oru::result::NoInterface},
    };
    for (const Case& c : cases) {
        RoadStep create;
        create.misuse = true;
        create.on = RoadObject::Factory;
        create.call = "CreateInstance";
        create.label = Fixed(c.label);
        // The locator flag and the interface id are copied into the closure, because the array of
        // cases is gone by the time the step runs.
        create.run = [locator = c.locator, iid = c.iid](RoadState& s) {
            s.out = nullptr;
            const int result =
                s.Held<oru::IObjectFactory>()->CreateInstance(locator ? &s.host.locator : nullptr, iid, &s.out);
            s.handed = static_cast<oru::IObject*>(s.out);
            return result;
        };
        create.then = [](RoadState& s, int result) {
            // An object created against expectation is let go at once, so that the holdings
            // checked at the end of this section still describe the road alone.
            if (result >= 0 && s.out != nullptr) ReleaseObject(s, s.out);
        };
        create.result = c.result;
        create.failure = FailureSite::ObjectConstruction;
        create.name = Fixed(c.name);
        create.out_object = true;
        steps.push_back(create);
    }
    // The section's shared checks sit on its final step. A case added to the array above moves
    // them along, as they go to whichever step comes last.
    RoadStep& last = steps.back();
    last.group = Fixed("misuse of the entry and the factory object");
    last.check_lines = true;
    last.check_holdings = true;
    last.check_live = true;
}

// Creates the service factory, then misuses it before any service exists, so that the refusals
// cannot touch an object the road relies on.
void AddServiceFactorySteps(std::vector<RoadStep>& steps, const GoldenLines& golden) {
    const std::string create =
        "factory->CreateInstance(locator, " + InterfaceName(IAntiPhishingServiceFactory::IID) + ", &object)";
    RoadStep factory;
    factory.title = Fixed(create);
    factory.on = RoadObject::Factory;
    factory.call = "CreateInstance";
    factory.creates = RoadObject::ServiceFactory;
    factory.label = Fixed(create);
    factory.run = [](RoadState& s) {
        void* out = nullptr;
        const int result =
            s.Held<oru::IObjectFactory>()->CreateInstance(&s.host.locator, IAntiPhishingServiceFactory::IID, &out);
        // CreateInstance writes an untyped pointer. It is first given back the type of the
        // interface that was asked for, and only then stored as the general object pointer.
        s.handed = static_cast<IAntiPhishingServiceFactory*>(out);
        return result;
    };
    factory.result = oru::result::Ok;
    factory.failure = FailureSite::ObjectConstruction;
    factory.name = Fixed("CreateInstance(IAntiPhishingServiceFactory)");
    factory.stops_road = true;
    factory.check_lines = true;
    factory.check_holdings = true;
    steps.push_back(factory);

    // A careless host: each argument check of CreateAntiPhishingService
    // writes the dispatcher's line with the line number of its check.
    struct Case {
        const char* call;
        bool null_io;
        bool null_out;
        bool stale_out;
        int line;
    };
    // Each row sets one flag, so each call breaks one rule of the argument check, and the last
    // number picks the trace line expected for it. If two flags were set in one row, the expected
    // line would depend on the order of the module's checks.
    const Case cases[] = {
        {"CreateAntiPhishingService(null io, &service)", true, false, false, 67},
        {"CreateAntiPhishingService(io, null)", false, true, false, 68},
        {"CreateAntiPhishingService(io, &service) with service already set", false, false, true, 69},
    };
    for (const Case& c : cases) {
        const Case k = c;
        // Null for the first two cases and the stale pointer for the third, where "already set" is
        // the very thing being refused. The value is captured by the closures below as the one to
        // compare with.
        IAntiPhishingService* const start = k.stale_out ? Stale<IAntiPhishingService>() : nullptr;
        RoadStep misuse;
        misuse.title = Fixed(std::string("misuse: ") + k.call);
        misuse.misuse = true;
        misuse.on = RoadObject::ServiceFactory;
        misuse.call = "CreateAntiPhishingService";
        misuse.label = Fixed(k.call);
        misuse.run = [k, start](RoadState& s) {
            // Set anew on every run, so the comparison afterwards does not depend on the misuse
            // step before it.
            s.service_out = start;
            return s.Held<IAntiPhishingServiceFactory>()->CreateAntiPhishingService(
                k.null_io ? nullptr : &s.host.io, k.null_out ? nullptr : &s.service_out);
        };
        misuse.note = [k, start](RoadState& s, int) {
            // With a null out-pointer the module never received &s.service_out, so there is
            // nothing to report about it.
            if (k.null_out) return;
            const bool kept = s.service_out == start;
            s.Line(std::string("*service ") + (kept ? "kept as it was (" : "CHANGED (was ") +
                   (k.stale_out ? "set" : "null") + ")");
        };
        misuse.then = [k, start](RoadState& s, int result) {
            s.Expect(result < 0, std::string(k.call) + " succeeded");
            // A refused call must leave the host's variable as it was. In the stale case that
            // means the marker is still there: nulling it would be a difference too, unlike in
            // oruGetObjectFactory, which must null its out-pointer.
            s.Expect(s.service_out == start, std::string(k.call) + " changed *service");
            // A module that created one anyway.
            if (s.service_out != nullptr && s.service_out != start) ReleaseObject(s, s.service_out);
        };
        misuse.result = oru::result::Unexpected;
        misuse.check_lines = true;
        misuse.lines = {golden.ArgumentCheck(k.line)};
        misuse.check_holdings = true;
        steps.push_back(misuse);
    }
}

// One of the service's session-factory getters: it hands out the factory,
// and never fails.
template <class Factory>
RoadStep FactoryGetter(const char* call, const char* argument, int (IAntiPhishingService::*get)(Factory**)) {
    // The slot to fill follows from the factory type's IID, so the same template serves both
    // getters and the member pointer is the only part that selects the call.
    RoadStep getter;
    getter.on = RoadObject::Service;
    getter.call = call;
    getter.creates = ObjectOf(Factory::IID);
    getter.label = Fixed(std::string(call) + "(" + argument + ")");
    getter.run = [get](RoadState& s) {
        return HandOut<Factory>(s, [&s, get](Factory** out) { return (s.Held<IAntiPhishingService>()->*get)(out); });
    };
    getter.result = oru::result::Ok;
    getter.never_fails = true;
    getter.name = Fixed(call);
    getter.stops_road = true;
    return getter;
}

// Creates the service, takes both session factories from it, and then passes null out-pointers to
// the service and the two factories. The getters must come first, as the misuse of CreateSession
// needs the factories they hand out.
void AddServiceSteps(std::vector<RoadStep>& steps, const GoldenLines& golden) {
    const std::string create = "CreateAntiPhishingService(io, &service)";
    RoadStep service;
    service.title = Fixed(create);
    service.on = RoadObject::ServiceFactory;
    service.call = "CreateAntiPhishingService";
    service.creates = RoadObject::Service;
    service.label = Fixed(create);
    service.run = [](RoadState& s) {
        return HandOut<IAntiPhishingService>(s, [&s](IAntiPhishingService** out) {
            return s.Held<IAntiPhishingServiceFactory>()->CreateAntiPhishingService(&s.host.io, out);
        });
    };
    service.result = oru::result::Ok;
    service.failure = FailureSite::ServiceCreation;
    service.stops_road = true;
    service.check_lines = true;
    // Two lines are expected from the one call, the announcement before the line that says it is
    // done.
    service.lines = {golden.CreatingService(), golden.ServiceCreated()};
    service.check_holdings = true;
    steps.push_back(service);

    RoadStep http = FactoryGetter("GetHttpSessionFactory", "&http", &IAntiPhishingService::GetHttpSessionFactory);
    http.title = Fixed("service->GetHttpSessionFactory(&http), service->GetMailSessionFactory(&mail)");
    steps.push_back(http);
    RoadStep mail = FactoryGetter("GetMailSessionFactory", "&mail", &IAntiPhishingService::GetMailSessionFactory);
    // The second getter has no title, since the first one's title names both calls. The group and
    // the shared checks are placed here, once both have run.
    mail.group = Fixed("the session factory getters");
    mail.check_lines = true;
    mail.check_holdings = true;
    steps.push_back(mail);

    // A careless host: null out-pointers and a null DKIM flag.
    const AnalysisOptions options{};
    // Default options and parameters, copied into the closures because they are locals of this
    // function and the steps run after it has returned.
    const HttpSessionParams params{};
    const MisuseCall calls[] = {
        {"GetHttpSessionFactory(null)", RoadObject::Service, "GetHttpSessionFactory",
         [](RoadState& s) { return s.Held<IAntiPhishingService>()->GetHttpSessionFactory(nullptr); }},
        {"GetMailSessionFactory(null)", RoadObject::Service, "GetMailSessionFactory",
         [](RoadState& s) { return s.Held<IAntiPhishingService>()->GetMailSessionFactory(nullptr); }},
        {"http->CreateSession(options, url, params, null)", RoadObject::HttpFactory, "CreateSession",
         [options, params](RoadState& s) {
             return s.Held<IHttpSessionFactory>()->CreateSession(options, "http://example.test/", params, nullptr);
         }},
        {"mail->CreateSession(options, null)", RoadObject::MailFactory, "CreateSession",
         [options](RoadState& s) { return s.Held<IMailSessionFactory>()->CreateSession(options, nullptr); }},
        {"GetDKIMIsWhiteDomain(domain, null)", RoadObject::Service, "GetDKIMIsWhiteDomain",
         [](RoadState& s) {
             return s.Held<IAntiPhishingService>()->GetDKIMIsWhiteDomain(s.message.domain.c_str(), nullptr);
         }},
    };
    for (RoadStep& misuse : MisuseSteps("misuse: null out-pointers and a null DKIM flag", calls)) {
        // MisuseSteps leaves the expected result open; here each of the five calls must be refused
        // with the same code.
        misuse.result = oru::result::InvalidArgument;
        steps.push_back(std::move(misuse));
    }
    // Needs the loop above to have added its steps: the shared checks belong on the DKIM question
    // with the null flag, the last entry of `calls`.
    RoadStep& last = steps.back();
    last.group = Fixed("misuse of the service");
    last.check_lines = true;
    last.check_holdings = true;
}

// The call of one session operation on the session `get` gives, as the
// golden set names it ("AddUrl"): how the report shows it, what it is called
// with, and what its out-values must be. The operations of a session are the
// golden set's list; adding one is an entry there and its call here.
template <class Session>
RoadStep OperationCall(const std::string& kind, const std::string& operation) {
    // Chooses the closures by the operation's name. The caller fills in the object, the expected
    // result and the trace line, so a branch here only describes how to call and what to look at
    // afterwards.
    RoadStep step;
    if (operation == "AppendHtml") {
        step.label = [](const RoadState& s) {
            return "AppendHtml(" + std::to_string(s.page.size()) + " bytes of HTML)";
        };
        step.run = [](RoadState& s) {
            // The range is given as begin and one past the end: a page of 10 bytes is passed as
            // begin and begin + 10. The bytes stay in the road's page and are not copied for the
            // call.
            const auto* begin = reinterpret_cast<const unsigned char*>(s.page.data());
            return Http(s.Held<Session>())
                ->AppendHtml(oru::types::range_t<const unsigned char*>{begin, begin + s.page.size()});
        };
    } else if (operation == "GetVerdict") {
        step.label = Fixed("GetVerdict(verdict)");
        step.before = [](RoadState& s) {
            // Opened and shown before the module is called, so that the buffer has its sentinel
            // bytes when the call receives it and the report has a picture to set against the one
            // after it.
            OpenRecord<Verdict>(s);
            s.Record(Shown(s, "Verdict", false));
        };
        // Called without Http() or Mail(), because both kinds of session have this operation.
        step.run = [](RoadState& s) { return s.Held<Session>()->GetVerdict(Record<Verdict>(s)); };
        step.then = [kind](RoadState& s, int) {
            s.Record(Shown(s, "Verdict", true));
            // GetVerdict must succeed without filling in its record, so any changed byte is a
            // difference.
            s.Expect(RecordUnchanged(s), kind + " GetVerdict wrote into the Verdict record");
        };
    } else if (operation == "GetHeuristicVerdictInfo") {
        step.label = Fixed("GetHeuristicVerdictInfo(info)");
        step.before = [](RoadState& s) {
            // The first byte starts as 0 and not as the sentinel, so that setting the flag to 1 is
            // a visible change from a cleared flag.
            OpenRecord<HeuristicVerdictInfo>(s, 0);
            s.Record(Shown(s, "HeuristicVerdictInfo", false));
        };
        step.run = [](RoadState& s) {
            return s.Held<Session>()->GetHeuristicVerdictInfo(Record<HeuristicVerdictInfo>(s));
        };
        step.then = [kind](RoadState& s, int) {
            s.Record(
                Shown(s, "HeuristicVerdictInfo", true, s.record[0] == 1 ? "leading flag set" : "leading flag NOT set"));
            // With a buffer of 00 ab ab before the call, 01 ab ab passes, while 00 ab ab (flag not
            // set) and 01 00 ab (a further byte written) both fail.
            s.Expect(OnlyFirstByteIs(s, 1),
                     kind + " GetHeuristicVerdictInfo: expected only the first byte set to 01, got " + RecordAfter(s));
        };
    } else if (operation == "AddText") {
        step.label = [](const RoadState& s) {
            return std::string("AddText(") +
                   (s.message.text.present ? "io of the text, " + std::to_string(s.message.text.body.size()) + " bytes"
                                           : "null") +
                   ")";
        };
        step.run = [](RoadState& s) {
            // An absent part is passed as null instead of an empty stream. For a present one the
            // address of the state's own stub is passed, whose calls are counted after the last
            // mail operation.
            return Mail(s.Held<Session>())->AddText(s.message.text.present ? &s.text_io : nullptr);
        };
    } else if (operation == "AddImage") {
        step.label = [](const RoadState& s) {
            return std::string("AddImage(") +
                   (s.message.image.present ? "io of the " + s.message.image.content_type + " image" : "null") + ")";
        };
        step.run = [](RoadState& s) {
            return Mail(s.Held<Session>())->AddImage(s.message.image.present ? &s.image_io : nullptr);
        };
    } else if (operation == "AddAttachment") {
        step.label = [](const RoadState& s) {
            const MailPart& a = s.message.attachment;
            return "AddAttachment(" + (a.present ? QuotedBytes(a.name) : "null") + ", " +
                   (a.present ? QuotedBytes(a.content_type) : "null") + ", " + (a.present ? "io" : "null") + ")";
        };
        step.run = [](RoadState& s) {
            const MailPart& a = s.message.attachment;
            // An absent attachment turns all three arguments into null together.
            return Mail(s.Held<Session>())
                ->AddAttachment(OrNull(a.name, a.present), OrNull(a.content_type, a.present),
                                a.present ? &s.attachment_io : nullptr);
        };
    } else if (operation == "AddUrl") {
        step.label = [](const RoadState& s) {
            return "AddUrl(" + (s.message.url.empty() ? std::string("null") : QuotedBytes(s.message.url)) + ", info)";
        };
        step.before = [](RoadState& s) { OpenRecord<UrlInfo>(s); };
        step.run = [](RoadState& s) {
            return Mail(s.Held<Session>())->AddUrl(OrNull(s.message.url), Record<UrlInfo>(s));
        };
        step.then = [](RoadState& s, int) {
            // The record is an argument here and not an answer: the call may succeed, but it must
            // leave every byte of the buffer alone.
            s.Expect(RecordUnchanged(s), "mail AddUrl wrote into the UrlInfo record");
        };
    } else if (operation == "SetObjectOrigin") {
        step.label = [](const RoadState& s) {
            return "SetObjectOrigin(" +
                   (s.message.origin.empty() ? std::string("null") : QuotedBytes(s.message.origin)) + ")";
        };
        step.run = [](RoadState& s) { return Mail(s.Held<Session>())->SetObjectOrigin(OrNull(s.message.origin)); };
    } else if (operation == "SetMessageSubject") {
        step.label = [](const RoadState& s) {
            return "SetMessageSubject(" +
                   (s.message.subject.empty() ? std::string("null") : QuotedBytes(s.message.subject)) + ")";
        };
        step.run = [](RoadState& s) { return Mail(s.Held<Session>())->SetMessageSubject(OrNull(s.message.subject)); };
    } else {
        // An operation of the golden set that the table cannot call: the
        // road fails there rather than skip what the module must do.
        step.label = Fixed(operation);
        step.run = [kind, operation](RoadState& s) {
            // Expect records the difference only in the check mode. The NotImplemented returned
            // below also contradicts the Ok that AddOperationSteps sets for each operation, so the
            // gap shows in the result as well.
            s.Expect(false, kind + " " + operation + ": the road has no call for this operation");
            return static_cast<int>(oru::result::NotImplemented);
        };
    }
    return step;
}

// The steps of a session's operations, the golden set's list in its order:
// each one line of the session's tag, never failing. The first begins the
// section `title`; after the road's last one (`last_of_road`), no IIO object
// may have been called.
template <class Session>
void AddOperationSteps(std::vector<RoadStep>& steps, const GoldenLines& golden, const std::string& kind,
                       const std::string& title, bool last_of_road) {
    // Any kind other than "http" takes the mail list and the mail tag, so `kind` has to agree with
    // the Session type given to the template.
    const std::vector<std::string>& operations = kind == "http" ? golden.http_operations : golden.mail_operations;
    const std::string& tag = kind == "http" ? golden.http_tag : golden.mail_tag;
    for (const std::string& operation : operations) {
        RoadStep step = OperationCall<Session>(kind, operation);
        // Compares addresses, not names, so an operation listed twice begins the section only at
        // its first place. This needs the loop variable to be a reference into the list.
        if (&operation == &operations.front()) step.title = Fixed(title);
        step.on = ObjectOf(Session::IID);
        step.call = operation;
        step.rule = ResultRule::Always;
        step.result = oru::result::Ok;
        step.check_lines = true;
        step.lines = {golden.SessionLine(tag, operation)};
        steps.push_back(step);
    }
    // With an empty golden list the last step would be the session's creation, which runs on the
    // factory. The comparison of objects keeps the extra check from being attached to it. The
    // caller has already added that creation, so back() has a step to give.
    if (!last_of_road || steps.back().on != ObjectOf(Session::IID)) return;
    RoadStep& last = steps.back();
    // The operation's own check is captured before it is replaced and runs first; it may be empty,
    // hence the test. The stubs are examined once, after the last operation, since their call
    // counts cover the whole session.
    last.then = [then = last.then](RoadState& s, int result) {
        if (then) then(s, result);
        for (const IoStub* io : {&s.text_io, &s.image_io, &s.attachment_io}) {
            s.Expect(io->Calls() == 0, "the mail session called an IIO object");
        }
    };
}

void AddHttpSteps(std::vector<RoadStep>& steps, const GoldenLines& golden) {
    RoadStep create;
    // Built from the state when it is shown, because the page's path belongs to the road's
    // settings and is not known while the table is made.
    const RoadStep::Text call = [](const RoadState& s) {
        return "http->CreateSession(options, " + QuotedBytes("file://" + s.settings.page_path) + ", params, &session)";
    };
    create.title = call;
    create.on = RoadObject::HttpFactory;
    create.call = "CreateSession";
    create.creates = RoadObject::HttpSession;
    create.label = Fixed("CreateSession");
    // Built before the call: nothing of the host's is allocated inside it.
    create.before = [](RoadState& s) { s.url = "file://" + s.settings.page_path; };
    create.run = [](RoadState& s) {
        return HandOut<IHttpSession>(s, [&s](IHttpSession** out) {
            // The module gets a pointer into s.url, which the step's `before` has filled. Building
            // the string in this closure would put the host's own allocation inside the heap
            // window.
            return s.Held<IHttpSessionFactory>()->CreateSession(AnalysisOptions{}, s.url.c_str(), HttpSessionParams{},
                                                                out);
        });
    };
    create.result = oru::result::Ok;
    create.name = Fixed("http CreateSession");
    create.stops_road = true;
    create.check_lines = true;
    create.check_holdings = true;
    steps.push_back(create);

    // Passes false because the mail session's operations still follow, and the stub check belongs
    // after them.
    AddOperationSteps<IHttpSession>(steps, golden, "http", "http session: the page, then a verdict", false);
}

void AddMailSteps(std::vector<RoadStep>& steps, const GoldenLines& golden) {
    RoadStep create;
    // The creation runs on the mail factory and not on a session, so ShuffledSteps does not count
    // it as an operation: it places it ahead of the merged calls, and the mail session exists
    // before its first use.
    create.title = Fixed("mail->CreateSession(options, &session)");
    create.on = RoadObject::MailFactory;
    create.call = "CreateSession";
    create.creates = RoadObject::MailSession;
    create.label = Fixed("CreateSession");
    create.run = [](RoadState& s) {
        return HandOut<IMailSession>(s, [&s](IMailSession** out) {
            return s.Held<IMailSessionFactory>()->CreateSession(AnalysisOptions{}, out);
        });
    };
    create.result = oru::result::Ok;
    create.name = Fixed("mail CreateSession");
    create.stops_road = true;
    create.check_lines = true;
    create.check_holdings = true;
    steps.push_back(create);

    // Passes true: these are the last operations with real arguments, so the check that no stub
    // was called is added to the final one.
    AddOperationSteps<IMailSession>(steps, golden, "mail", "mail session: the message's pieces, then a verdict", true);
}

// Asks with a real domain. Its place directly after the operations matters to ShuffledSteps, which
// ends the part it shuffles at the first DKIM question that follows a session operation.
void AddDkimStep(std::vector<RoadStep>& steps) {
    RoadStep dkim;
    dkim.title = [](const RoadState& s) {
        return "service->GetDKIMIsWhiteDomain(" + QuotedBytes(s.message.domain) + ", &white)";
    };
    dkim.on = RoadObject::Service;
    dkim.call = "GetDKIMIsWhiteDomain";
    dkim.label = Fixed("GetDKIMIsWhiteDomain");
    dkim.run = [](RoadState& s) {
        // Starts as true so that the expected answer, false, can only come from the module writing
        // it. Starting from false, a call that ignored the flag would pass.
        s.white = true;
        return s.Held<IAntiPhishingService>()->GetDKIMIsWhiteDomain(s.message.domain.c_str(), &s.white);
    };
    dkim.note = [](RoadState& s, int) {
        s.Line(std::string("white: true before, ") + (s.white ? "true" : "false") + " after");
    };
    dkim.then = [](RoadState& s, int) {
        s.Expect(!s.white,
                 "GetDKIMIsWhiteDomain answered that " + QuotedBytes(s.message.domain) + " is a white domain");
    };
    dkim.result = oru::result::Ok;
    dkim.rule = ResultRule::Always;
    dkim.stops_road = true;
    dkim.check_lines = true;
    steps.push_back(dkim);
}

// A careless host's arguments to the operations that take any: an empty HTML
// range, null texts and IIO pointers, and a null DKIM domain. Each operation
// answers 0 and writes its one line as with real arguments; the DKIM query
// answers false for the null domain.
void AddNullArgumentSteps(std::vector<RoadStep>& steps, const GoldenLines& golden) {
    const MisuseCall calls[] = {
        {"AppendHtml(empty range)", RoadObject::HttpSession, "AppendHtml",
         [](RoadState& s) {
             // Begin and end are both null, which makes a range of length 0 with no storage behind
             // it.
             const unsigned char* const none = nullptr;
             return s.Held<IHttpSession>()->AppendHtml(oru::types::range_t<const unsigned char*>{none, none});
         }},
        {"AddText(null)", RoadObject::MailSession, "AddText",
         [](RoadState& s) { return s.Held<IMailSession>()->AddText(nullptr); }},
        {"AddImage(null)", RoadObject::MailSession, "AddImage",
         [](RoadState& s) { return s.Held<IMailSession>()->AddImage(nullptr); }},
        {"AddAttachment(null, null, null)", RoadObject::MailSession, "AddAttachment",
         [](RoadState& s) { return s.Held<IMailSession>()->AddAttachment(nullptr, nullptr, nullptr); }},
        {"AddUrl(null, info)", RoadObject::MailSession, "AddUrl",
         [](RoadState& s) { return s.Held<IMailSession>()->AddUrl(nullptr, Record<UrlInfo>(s)); }},
        {"SetObjectOrigin(null)", RoadObject::MailSession, "SetObjectOrigin",
         [](RoadState& s) { return s.Held<IMailSession>()->SetObjectOrigin(nullptr); }},
        {"SetMessageSubject(null)", RoadObject::MailSession, "SetMessageSubject",
         [](RoadState& s) { return s.Held<IMailSession>()->SetMessageSubject(nullptr); }},
    };
    for (RoadStep& misuse :
         MisuseSteps("misuse: empty and null arguments of the sessions' operations and DKIM", calls)) {
        // Only the HTML call runs on the HTTP session. The other operations in the list belong to
        // the mail session and must be expected under its tag.
        const bool http = misuse.on == RoadObject::HttpSession;
        // The one call in the list with a record, which its closure only refers to; without this
        // `before`, it would be given whatever an earlier step left in the buffer.
        if (misuse.call == "AddUrl") {
            // The record is laid out before the call and compared after it,
            // outside the call's process-heap window: what the host does
            // allocates nothing inside it.
            misuse.before = [](RoadState& s) { OpenRecord<UrlInfo>(s); };
            misuse.then = [](RoadState& s, int) {
                s.Expect(RecordUnchanged(s), "mail AddUrl(null) wrote into the UrlInfo record");
            };
        }
        misuse.rule = ResultRule::Always;
        misuse.result = oru::result::Ok;
        misuse.check_lines = true;
        misuse.lines = {golden.SessionLine(http ? golden.http_tag : golden.mail_tag, misuse.call)};
        steps.push_back(std::move(misuse));
    }
    // Kept apart from the list because it runs on the service: it has no session line to expect,
    // and its answer has to be checked.
    RoadStep dkim;
    dkim.misuse = true;
    dkim.on = RoadObject::Service;
    dkim.call = "GetDKIMIsWhiteDomain";
    dkim.label = Fixed("GetDKIMIsWhiteDomain(null, &white)");
    dkim.run = [](RoadState& s) {
        // True beforehand for the same reason as with the real domain: the false has to be the
        // module's own doing.
        s.white = true;
        return s.Held<IAntiPhishingService>()->GetDKIMIsWhiteDomain(nullptr, &s.white);
    };
    dkim.then = [](RoadState& s, int) {
        s.Expect(!s.white, "GetDKIMIsWhiteDomain answered that null is a white domain");
    };
    dkim.rule = ResultRule::Always;
    dkim.result = oru::result::Ok;
    dkim.check_lines = true;
    steps.push_back(dkim);
}

// Every object the host holds, released in the order a host lets go
// (road_objects.h): the count each release must leave and what the module
// still holds after it follow from the objects still held.
void AddReleaseSteps(std::vector<RoadStep>& steps) {
    // The steps follow the order of RoadObjects(), and ShuffledSteps can swap the two sessions'
    // releases only when they are neighbours there.
    for (const RoadObjectKind& kind : RoadObjects()) {
        const std::string call = std::string(kind.shown) + "->Release()";
        RoadStep release;
        release.title = Fixed(call);
        release.on = kind.object;
        release.call = "Release";
        release.release = true;
        release.run = [object = kind.object](RoadState& s) {
            oru::IObject* const held = s.Held(object);
            // The slot is emptied before the release, so that Holding, HandlesOf and LiveAnswer
            // already count the object as gone when the step is judged. With two handles to one
            // object, HandlesOf then gives 1. The slot must be filled when the step runs, as the
            // pointer is used without a test.
            s.Held(object) = nullptr;
            return held->Release();
        };
        release.name = Fixed(call);
        release.check_lines = true;
        release.check_live = true;
        release.check_holdings = true;
        steps.push_back(release);
    }
}

}  // namespace

// Puts the parts together in the order the objects come to exist, and keeps two places that
// ShuffledSteps relies on. The real DKIM question stands between the sessions' operations and the
// null-argument calls, which therefore keep their order. The DKIM misuse in AddServiceSteps comes
// before the first session operation and so does not end the search early. The releases come last,
// because the steps before them use the objects.
std::vector<RoadStep> RoadSteps(const GoldenLines& golden) {
    std::vector<RoadStep> steps;
    AddEntrySteps(steps);
    AddEntryMisuseSteps(steps);
    AddServiceFactorySteps(steps, golden);
    AddServiceSteps(steps, golden);
    AddHttpSteps(steps, golden);
    AddMailSteps(steps, golden);
    AddDkimStep(steps);
    AddNullArgumentSteps(steps, golden);
    AddReleaseSteps(steps);
    return steps;
}

}  // namespace host
}  // namespace heurap
