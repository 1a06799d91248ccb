/*
 * Loads the module, builds one chain of shared objects and lets several threads call it at once,
 * then checks that nothing was lost, garbled or left alive. Each thread runs its rounds on
 * sessions of its own and on one HTTP and one mail session shared by all threads, and notes times
 * and failures in its own Worker, so the threads need no lock among themselves here. After the
 * join the workers are merged, the objects released, and the trace lines, the host's counts and
 * the module's live-object answer compared with what the load must leave. The module is unloaded
 * only when it answers that nothing is alive. A failure does not end the run once the module is
 * loaded: later checks still report to the observer, while the returned end keeps the first
 * failure.
 */
#include "heurap_road/load_driver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/types/range.h"

namespace heurap {
namespace host {
namespace {

using Clock = std::chrono::steady_clock;

// One thread's rounds: its calls' times and the first thing that went wrong.
struct Worker {
    // Keyed by the call's name alone, so calls of the same name on different objects share one
    // entry: CreateSession and Release of the HTTP and the mail session, or AddUrl on an own and
    // on the shared session.
    CallTimes times;
    // Counts every failure, while only the first one's text is kept: after three failures this is
    // 3 and first_failure still describes the first.
    std::size_t failures = 0;
    std::string first_failure;

    // Calls `f` named `call`; a result other than 0 is a failure.
    template <class F>
    int Time(const char* call, F f) {
        // The clock is read again before times.Add starts, so neither the lookup of the entry nor
        // the building of the message below counts as time of the call. A failed call is timed
        // too.
        const Clock::time_point start = Clock::now();
        const int result = f();
        times.Add(call, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // Stricter than the sign test used when the shared objects are made: a positive result is
        // a failure here as well. For Release it means that the count returned must be 0, so the
        // thread held the last reference to its session.
        Expect(result == 0, std::string(call) + " returned " + ResultText(result));
        return result;
    }
    void Expect(bool ok, const std::string& what) {
        if (ok) return;
        if (failures++ == 0) first_failure = what;
    }
};

// What one thread does in one round on its own sessions.
void OwnSessions(Worker& worker, IHttpSessionFactory* http_factory, IMailSessionFactory* mail_factory,
                 IAntiPhishingService* service, const std::string& page, const MailMessage& message, oru::IIO* io) {
    // The range is half open and points into the page itself, with no copy made here. All threads
    // read the same bytes, so the page must stay unchanged until they are joined.
    const auto* begin = reinterpret_cast<const unsigned char*>(page.data());
    const oru::types::range_t<const unsigned char*> html{begin, begin + page.size()};
    IHttpSession* http = nullptr;
    // When the creation fails, the calls on the session are skipped and the round goes on with the
    // mail session.
    if (worker.Time("CreateSession", [&] {
            return http_factory->CreateSession(AnalysisOptions(), "http://example.test/", HttpSessionParams(), &http);
        }) == 0) {
        Verdict verdict;
        // Starts false so that a call that returns 0 without writing its out-value is caught by
        // the check of the flag below.
        HeuristicVerdictInfo info{false};
        worker.Time("AppendHtml", [&] { return http->AppendHtml(html); });
        worker.Time("GetVerdict", [&] { return http->GetVerdict(verdict); });
        worker.Time("GetHeuristicVerdictInfo", [&] { return http->GetHeuristicVerdictInfo(info); });
        worker.Expect(info.flag, "http GetHeuristicVerdictInfo did not set the flag");
        worker.Time("Release", [&] { return http->Release(); });
    }
    IMailSession* mail = nullptr;
    if (worker.Time("CreateSession", [&] { return mail_factory->CreateSession(AnalysisOptions(), &mail); }) == 0) {
        UrlInfo url;
        Verdict verdict;
        HeuristicVerdictInfo info{false};
        // An empty subject is passed as null, not as an empty string.
        const char* subject = message.subject.empty() ? nullptr : message.subject.c_str();
        worker.Time("AddText", [&] { return mail->AddText(io); });
        worker.Time("AddImage", [&] { return mail->AddImage(io); });
        worker.Time("AddAttachment", [&] { return mail->AddAttachment("a.pdf", "application/pdf", io); });
        worker.Time("AddUrl", [&] { return mail->AddUrl("http://example.test/login", url); });
        worker.Time("SetObjectOrigin", [&] { return mail->SetObjectOrigin("mail.example.test"); });
        worker.Time("SetMessageSubject", [&] { return mail->SetMessageSubject(subject); });
        worker.Time("GetVerdict", [&] { return mail->GetVerdict(verdict); });
        worker.Time("GetHeuristicVerdictInfo", [&] { return mail->GetHeuristicVerdictInfo(info); });
        worker.Expect(info.flag, "mail GetHeuristicVerdictInfo did not set the flag");
        worker.Time("Release", [&] { return mail->Release(); });
    }
    // Starts true, the opposite of the expected answer, so that an out-value left unwritten shows
    // up as a failure.
    bool white = true;
    worker.Time("GetDKIMIsWhiteDomain", [&] { return service->GetDKIMIsWhiteDomain("example.test", &white); });
    worker.Expect(!white, "GetDKIMIsWhiteDomain answered true");
}

// The shared sessions' calls of one round.
void SharedSessions(Worker& worker, IHttpSession* http, IMailSession* mail) {
    HeuristicVerdictInfo info{false};
    UrlInfo url;
    // An empty range makes the call, and its line, happen without handing the shared session any
    // bytes, however many rounds run.
    worker.Time("AppendHtml", [&] { return http->AppendHtml(oru::types::range_t<const unsigned char*>{nullptr, nullptr}); });
    worker.Time("GetHeuristicVerdictInfo", [&] { return http->GetHeuristicVerdictInfo(info); });
    worker.Expect(info.flag, "shared http GetHeuristicVerdictInfo did not set the flag");
    worker.Time("AddUrl", [&] { return mail->AddUrl("http://example.test/", url); });
}

}  // namespace

LoadEnd RunLoad(const LoadSettings& settings, const std::string& page, const MailMessage& message,
                RoadObserver& observer) {
    LoadEnd load;
    RoadEnd& end = load.end;
    // Every failure goes to the observer, but only the first sets the status, step and text of the
    // end. The checks below therefore run from cause to consequence: a failed call is recorded
    // before the line count it also upsets.
    auto fail = [&](const std::string& step, const std::string& why) {
        observer.Difference(why, true, StepName{"host", step, "", {}});
        if (end.status == RoadEnd::Status::Passed) {
            end.status = RoadEnd::Status::Failed;
            end.step = step;
            end.text = why;
        }
    };
    // Dereferenced before the module is loaded, so the settings must carry a golden set even for a
    // run that fails to load.
    const GoldenLines& golden = *settings.road.golden;

    observer.Step({"module", "load", "load " + settings.road.module_path, {}});
    observer.Call("load");
    ModuleLoader loader;
    // Nothing has been made yet, so this is the one early return; it still closes the report with
    // End, as the normal path does.
    if (!loader.Load(settings.road.module_path)) {
        fail("load", loader.Error());
        observer.End(end);
        return load;
    }
    Host host(settings.road.level);
    // Taken before the module receives anything of the host's; the counts after the last release
    // must equal it.
    const HostCounts start = host.Counts();

    observer.Step({"factory", "CreateInstance",
                   "one factory object, service factory, service; an HTTP and a mail session for every thread", {}});
    observer.Call("CreateInstance");
    oru::IObjectFactory* object_factory = nullptr;
    IAntiPhishingServiceFactory* factory = nullptr;
    IAntiPhishingService* service = nullptr;
    IHttpSessionFactory* http_factory = nullptr;
    IMailSessionFactory* mail_factory = nullptr;
    IHttpSession* shared_http = nullptr;
    IMailSession* shared_mail = nullptr;
    // Each call below runs only if the one before it succeeded and handed out its object. A
    // success that hands out null also stops the chain, and the pointers not reached stay null.
    int result = loader.GetObjectFactory()(&host.locator, AntiPhishingFactoryClassId, &object_factory);
    if (result >= 0 && object_factory != nullptr) {
        result = object_factory->CreateInstance(&host.locator, IAntiPhishingServiceFactory::IID,
                                                reinterpret_cast<void**>(&factory));
    }
    if (result >= 0 && factory != nullptr) result = factory->CreateAntiPhishingService(&host.io, &service);
    if (result >= 0 && service != nullptr) result = service->GetHttpSessionFactory(&http_factory);
    if (result >= 0 && http_factory != nullptr) result = service->GetMailSessionFactory(&mail_factory);
    if (result >= 0 && mail_factory != nullptr) {
        result = http_factory->CreateSession(AnalysisOptions(), nullptr, HttpSessionParams(), &shared_http);
    }
    if (result >= 0 && shared_http != nullptr) result = mail_factory->CreateSession(AnalysisOptions(), &shared_mail);
    // The shared mail session is the last link, so holding it proves that all the objects before
    // it exist.
    const bool ready = result >= 0 && shared_mail != nullptr;
    observer.Result("the objects of the load", result);
    if (!ready) fail("CreateInstance", "the objects of the load could not be made: " + ResultText(result));

    if (ready) {
        observer.Step({"host", "threads",
                       std::to_string(settings.threads) + " threads, " + std::to_string(settings.rounds) +
                           " rounds each",
                       {}});
        observer.Call("the threads' session calls");
        // Sized before any thread starts and never resized, so the pointer each thread keeps to
        // its own Worker stays valid.
        std::vector<Worker> workers(settings.threads);
        std::vector<std::thread> threads;
        for (Worker& worker : workers) {
            threads.emplace_back([&, w = &worker] {
                for (std::size_t i = 0; i < settings.rounds; ++i) {
                    OwnSessions(*w, http_factory, mail_factory, service, page, message, &host.io);
                    SharedSessions(*w, shared_http, shared_mail);
                }
            });
        }
        // The threads use this function's locals by reference, so they must all end before the
        // scope does. The join also makes each worker's plain fields safe to read below.
        for (std::thread& thread : threads) thread.join();
        CallTimes times;
        for (const Worker& worker : workers) {
            // Merging adds the bucket counts, so the medians are taken over the samples of all
            // threads, not over medians per thread. With 4 threads of 100 rounds CreateSession has
            // 800 samples, two per round, and its median is the bucket of the 400th.
            times.Merge(worker.times);
            if (worker.failures != 0) fail("the threads' session calls", worker.first_failure);
        }
        load.times = times.Medians();
    }

    observer.Step({"host", "Release", "every release", {}});
    observer.Call("Release");
    // The exact reverse of the order of creation, sessions first and the object factory last. It
    // also runs after a creation that stopped halfway, hence the null check.
    for (oru::IObject* object : std::initializer_list<oru::IObject*>{shared_mail, shared_http, mail_factory, http_factory,
                                                                     service, factory, object_factory}) {
        if (object != nullptr) object->Release();
    }

    // Every line: one of the module's, whole, asked for with the one size.
    std::set<std::pair<unsigned, std::string>> allowed;
    // A set, because the threads' lines interleave and their order says nothing; lost or repeated
    // lines are left to the count further down.
    for (const ExpectedLine& line : golden.RoadLines()) allowed.insert({line.level, line.text});
    const std::vector<TraceMessage> messages = host.tracer.Messages();
    std::size_t wrong = 0;
    for (const TraceMessage& message_line : messages) {
        const bool known = allowed.count({message_line.level, message_line.text}) != 0 &&
                           message_line.sizes == std::vector<unsigned>{golden.RequestedSize()};
        // Counts each wrong line but reports only the first, so that one defect does not flood the
        // report.
        if (!known && wrong++ == 0) {
            fail("the threads' session calls", "a line that is not one of the module's, or not whole: [" +
                                                   std::to_string(message_line.level) + "] \"" +
                                                   VisibleBytes(message_line.text) + "\"");
        }
    }
    // The service's two lines once; per round the session lines and the
    // three shared calls' lines at 800; those the host's level allows.
    const unsigned level = settings.road.level;
    // Each comparison adds 0 or 1, so the sum is the number of the two service lines that the
    // host's level lets through.
    const std::size_t service_lines = (level >= golden.CreatingService().level) + (level >= golden.ServiceCreated().level);
    const std::size_t session_lines = golden.http_operations.size() + golden.mail_operations.size() + 3;
    // The empty tag and operation do not matter here, since only the level of a session line is
    // read.
    const std::size_t per_round = level >= golden.SessionLine("", "").level ? session_lines : 0;
    // If the golden set named 10 session operations, a round would give 13 lines, and 2 threads of
    // 3 rounds 2 + 2 * 3 * 13 = 80 at a level that admits them all. Without the shared objects no
    // thread ran, and only the service lines count.
    const std::size_t lines_expected = service_lines + (ready ? settings.threads * settings.rounds * per_round : 0);
    observer.Note(std::to_string(messages.size()) + " lines received, " + std::to_string(wrong) + " not the module's");
    if (messages.size() != lines_expected) {
        fail("the threads' session calls", std::to_string(messages.size()) + " lines received, expected " +
                                               std::to_string(lines_expected));
    }
    for (const std::string& fault : host.tracer.Faults()) fail("the threads' session calls", "host tracer fault: " + fault);
    const HostCounts now = host.Counts();
    observer.Counts(now);
    if (now != start) {
        fail("Release", "after every release the host has " + Describe(now) + ", expected " + Describe(start));
    }
    observer.Step({"module", "oruCanUnloadModule", "oruCanUnloadModule() after every release", {}});
    observer.Call("oruCanUnloadModule");
    const int answer = loader.CanUnloadModule()();
    observer.Result("oruCanUnloadModule()", answer);
    // Unloading while objects are alive would leave them with code that is no longer mapped, so
    // any other answer is reported and the explicit unload skipped.
    if (answer != 0) {
        fail("oruCanUnloadModule", "after every release oruCanUnloadModule() returned " + ResultText(answer) +
                                       ": the module keeps live objects");
    } else {
        observer.Step({"module", "unload", "unload", {}});
        if (!loader.Unload()) fail("unload", loader.Error());
    }
    // The summary is written only if no check failed; otherwise the text already holds the first
    // failure.
    if (end.status == RoadEnd::Status::Passed) {
        end.text = std::to_string(settings.threads) + " threads of " + std::to_string(settings.rounds) +
                   " rounds: every call, line, count and reference as it must be";
    }
    observer.End(end);
    return load;
}

}  // namespace host
}  // namespace heurap
