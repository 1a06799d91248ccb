// The road driver: the table run once, or with threads' roads over the same host and objects.
#include "heurap_road/road_driver.h"
#include "heurap_road/road_order.h"

#include <link.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>

#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "heurap_road/thread_calls.h"
#include "oru/result_codes.h"
#include "road_recorder.h"

namespace heurap {
namespace host {
namespace {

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
    // The main program is usually listed with an empty name, so entries without one are skipped.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
        static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    }
    // Zero lets dl_iterate_phdr go on; any other value would end the walk after this object.
    return 0;
}

std::vector<std::string> LoadedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(AddObject, &names);
    // StillLoaded hands these lists to std::set_difference, which needs both of them sorted.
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

// Whether each thread of a thread run holds an object of its own under `object`.
bool PerThread(RoadObject object) { return object != RoadObject::Module && KindOf(object).per_thread; }

// The steps a thread repeats on objects of its own: their creations, the
// calls on them and their releases, and the DKIM query.
bool OwnSessionStep(const RoadStep& step) {
    // The DKIM query is picked by its call name, whatever object it runs on. RunRound uses this
    // test for its first pass, releases included.
    return PerThread(step.creates) || PerThread(step.on) || step.call == "GetDKIMIsWhiteDomain";
}

// The steps a thread runs on the shared sessions: their operations.
bool SharedSessionStep(const RoadStep& step) { return PerThread(step.on) && !step.release; }

// The threads' observer: one event at a time.
class Serialized final : public RoadObserver {
public:
    explicit Serialized(RoadObserver& target) : m_target(target) {}

    void Call(const std::string& call) override {
        // The lock is held for the whole call into the target, so two threads never enter it at
        // once through this object. The target must not call back into this observer from there,
        // as std::mutex is not recursive.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target.Call(call);
    }
    void QuietTrace(const TraceMessage& message, const RoadPlace& place) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target.QuietTrace(message, place);
    }
    void Difference(const Finding& found, bool fatal, const StepName& step) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target.Difference(found, fatal, step);
    }

private:
    // Only a reference: the target has to outlive this object.
    RoadObserver& m_target;
    std::mutex m_mutex;
};

}  // namespace

// Moves page and message into one shared constant input and delegates, so that the roads of the
// threads can read the same copy.
RoadDriver::RoadDriver(const RoadSettings& settings, std::string page, MailMessage message, RoadObserver& observer,
                       RoadPlace place)
    : RoadDriver(settings, std::make_shared<const RoadInput>(RoadInput{std::move(page), std::move(message)}), observer,
                 place) {}

// settings.golden must not be null, as it is dereferenced at once. The state is built from the
// input and the host, and the recorder from the state's host. Members are initialized in the order
// the class declares them, so that order has to keep input and host before the state, and the
// state before the recorder.
RoadDriver::RoadDriver(const RoadSettings& settings, std::shared_ptr<const RoadInput> input, RoadObserver& observer,
                       RoadPlace place)
    : m_settings(settings),
      m_golden(*settings.golden),
      m_steps(std::make_shared<const std::vector<RoadStep>>(
          settings.shuffle ? ShuffledSteps(RoadSteps(*settings.golden), settings.seed) : RoadSteps(*settings.golden))),
      m_host(std::make_shared<RoadHost>(settings.level)),
      m_input(std::move(input)),
      m_state(settings, *m_input, *m_host),
      m_report(new RoadRecorder(m_state.host, observer, settings.verbose, place, settings.every_line)) {
    m_state.ReportTo(*m_report);
}

// The road of one thread. It shares golden data, steps, host and input with the main road but has
// a state and a recorder of its own. Its settings are the main road's m_thread_settings, so
// RunThreads has to fill those before it builds any such road.
RoadDriver::RoadDriver(RoadDriver& road, RoadObserver& observer, RoadPlace place)
    : m_settings(road.m_thread_settings),
      m_golden(road.m_golden),
      m_steps(road.m_steps),
      m_host(road.m_host),
      m_input(road.m_input),
      m_state(m_settings, *m_input, *m_host),
      m_report(new RoadRecorder(m_state.host, observer, false, place, m_settings.every_line)),
      m_thread(place.thread) {
    m_state.ReportTo(*m_report);
    for (const RoadObjectKind& kind : RoadObjects()) {
        // Objects that are not kept per thread are borrowed from the main road. They stay valid
        // because RunThreads joins its threads before Drive goes on to the first release;
        // per-thread objects start out unset here and come from the thread's own steps.
        if (!kind.per_thread) m_state.Held(kind.object) = road.m_state.Held(kind.object);
    }
}

RoadDriver::~RoadDriver() = default;

// Keeps only the first negative result, since later failures may just follow from it. The road is
// not cut short here: Drive goes on, and each step's RunsOn decides whether it still applies.
void RoadDriver::Stopped(const char* call, int result) {
    if (result < 0 && m_stopped_at.empty()) {
        m_stopped_at = call;
        m_stopped_result = result;
    }
}

void RoadDriver::Expect(bool ok, const Finding& found) { m_state.Expect(ok, found); }

// Goes straight to the recorder and marks the failure as fatal, which makes Finish leave out the
// "check failed: " prefix when it is the first one.
void RoadDriver::Fatal(const Finding& found) { m_report->Fail(found, true); }

RoadEnd RoadDriver::Run() { return Drive(0, 0); }

RoadEnd RoadDriver::RunWithThreads(unsigned threads, std::size_t rounds) { return Drive(threads, rounds); }

// The order matters: load, take the baseline counts, arm the faults, run the steps, unload, and
// only then ask whether the faults were reached. With zero threads the table runs on its own.
RoadEnd RoadDriver::Drive(unsigned threads, std::size_t rounds) {
    m_report->Step("host", "settings",
                   m_settings.shuffle ? "host, shuffled with seed " + std::to_string(m_settings.seed) : "host");
    m_report->Line("module " + m_settings.module_path);
    m_report->Line("host trace level " + std::to_string(m_settings.level) + " (lines of a higher level are declined)");
    m_report->Line("page " + m_settings.page_path + ", " + std::to_string(m_state.page.size()) + " bytes");
    m_report->Line(
        "message " + m_settings.message_path + ": subject " + QuotedBytes(m_state.message.subject) + ", origin " +
        QuotedBytes(m_state.message.origin) + ", url " + QuotedBytes(m_state.message.url) + ", text " +
        (m_state.message.text.present ? std::to_string(m_state.message.text.body.size()) + " bytes" : "none") +
        ", image " + (m_state.message.image.present ? m_state.message.image.content_type : "none") + ", attachment " +
        (m_state.message.attachment.present
             ? QuotedBytes(m_state.message.attachment.name) + " " + m_state.message.attachment.content_type
             : "none"));
    for (const std::string& url : m_state.message.urls) m_report->Line("message url " + QuotedBytes(url));
    for (const std::string& note : m_state.message.notes) m_report->Line("message note: " + note);
    if (m_settings.check) {
        m_report->Line(m_settings.faults.Any() ? "check mode: what must hold under faults"
                                               : "check mode: every result, line, size, count and reference");
    }
    // Load has already recorded its failure, so Finish has something to report; there is nothing
    // to unload.
    if (!Load()) return Finish();
    // The baseline for every later comparison. Taken after the load, so that whatever the load
    // itself left in the counts is not held against the steps.
    m_start = m_state.host.Counts();
    // Armed after the load, so the allocation and lookup numbers count from the first step on.
    InjectFaults();
    bool threads_ran = threads == 0;
    for (const RoadStep& step : *m_steps) {
        // The threads run once, right before the first release in the table, while the main road
        // still holds its sessions. The test stands before RunsOn, so they also run when that
        // release itself is skipped.
        if (!threads_ran && step.release) {
            RunThreads(threads, rounds);
            threads_ran = true;
        }
        // Asked just before each step and not once for the table, because earlier steps change the
        // state it looks at.
        if (step.RunsOn(m_state)) RunStep(step);
    }
    // Also reached when a step stopped the road, so leftovers are judged after a failure too.
    Unload();
    FaultsReached();
    return Finish();
}

void RoadDriver::RunThreads(unsigned threads, std::size_t rounds) {
    m_report->Step("host", "threads",
                   std::to_string(threads) + " threads of " + std::to_string(rounds) +
                       (rounds == 1 ? " road" : " roads") + " over this host, factory and service");
    // Creating a session can fail under an injected fault. Then there is nothing to share, and the
    // threads are left out without counting this as a failure.
    if (m_state.Held(RoadObject::HttpSession) == nullptr || m_state.Held(RoadObject::MailSession) == nullptr) {
        m_report->Line("not run: the road has no sessions to share");
        return;
    }
    m_thread_settings = m_settings;
    // Turns off the checks of host counts and of the live-object answer in the threads' roads:
    // other threads create and release objects at the same time, so no single road can know the
    // totals.
    m_thread_settings.shared_module = true;
    m_thread_settings.misuse = false;
    m_thread_settings.verbose = false;
    m_thread_settings.window = nullptr;
    // Each thread sees its own lines; the lookups of every round are not kept.
    m_state.host.tracer.RecordByThread(true);
    m_state.host.locator.KeepLog(false);
    m_report->Call("the threads' session calls");
    // Declared before the roads, which keep using it, so it is destroyed after them.
    Serialized observer(*m_report->Observer());
    std::vector<std::unique_ptr<RoadDriver>> roads;
    for (unsigned t = 0; t < threads; ++t) {
        RoadPlace place;
        // Thread numbers start at 1: three threads are 1, 2 and 3.
        place.thread = t + 1;
        // All roads are built before the first thread starts, so copying the main road's objects
        // races with nothing.
        roads.emplace_back(new RoadDriver(*this, observer, place));
    }
    // A watcher names each thread's call when one does not return.
    OpenThreadCalls(threads);
    std::vector<std::thread> running;
    for (const std::unique_ptr<RoadDriver>& road : roads) {
        RoadDriver* const thread_road = road.get();
        // The road pointer is captured by value, as the loop variable changes with each turn. Each
        // thread works on its own road and gets the main state as const, while the main thread
        // only waits in join.
        running.emplace_back([this, thread_road, rounds] {
            for (std::size_t round = 1; round <= rounds; ++round) {
                thread_road->m_report->SetRoad(round);
                thread_road->RunRound(m_state);
            }
        });
    }
    // Everything below reads the roads' recorders and states or switches the tracer and locator
    // back, so no thread may still be running.
    for (std::thread& thread : running) thread.join();
    CloseThreadCalls();
    m_state.host.locator.KeepLog(true);
    m_state.host.tracer.RecordByThread(false);
    for (const std::unique_ptr<RoadDriver>& road : roads) {
        // Adopted in thread order and not in the order of finishing, which keeps the merged report
        // independent of which thread was faster.
        m_report->Adopt(*road->m_report);
        // A stop of the main road comes first, then that of the lowest-numbered thread. A thread
        // that did not stop hands over an empty name, so the next one is still asked.
        if (m_stopped_at.empty()) {
            m_stopped_at = road->m_stopped_at;
            m_stopped_result = road->m_stopped_result;
        }
        m_state.times.Merge(road->m_state.times);
    }
    m_report->Line(m_report->Failed() ? "the threads' roads differ from what the module must do"
                                      : "every thread's steps as the module must do them");
}

// One round has two passes: first the thread creates, uses and releases its own objects, then it
// calls the operations on the sessions all threads share. Both passes keep the order of the step
// table.
void RoadDriver::RunRound(const RoadState& shared) {
    for (const RoadStep& step : *m_steps) {
        if (OwnSessionStep(step) && step.RunsOn(m_state)) RunStep(step);
    }
    // The road's own objects in place of this thread's (null unless a
    // release failed to come), for the calls on the shared sessions.
    std::array<oru::IObject*, kRoadObjects> own{};
    for (const RoadObjectKind& kind : RoadObjects()) {
        if (!kind.per_thread) continue;
        own[static_cast<std::size_t>(kind.object)] = m_state.Held(kind.object);
        // From here on the steps act on the main road's sessions. The pass below leaves releases
        // out, so a thread cannot release what the others still use.
        m_state.Held(kind.object) = shared.Held(kind.object);
    }
    for (const RoadStep& step : *m_steps) {
        if (SharedSessionStep(step) && step.RunsOn(m_state)) RunStep(step);
    }
    for (const RoadObjectKind& kind : RoadObjects()) {
        // Put back before the next round, whose first pass includes releases: with the shared
        // pointers left in place, those would act on the main road's sessions.
        if (kind.per_thread) m_state.Held(kind.object) = own[static_cast<std::size_t>(kind.object)];
    }
}

// Runs one step of the table: prepare, call the module, store the outcome in the state, then
// judge. The call comes first and all judging follows, as the checks compare the state after the
// call with what the host counts.
void RoadDriver::RunStep(const RoadStep& step) {
    m_report->Step(step.Object(), step.call, step.title ? step.title(m_state) : std::string());
    if (step.before) step.before(m_state);
    // Cleared for each call, so that ExpectResult sees an object only if this very call handed one
    // out.
    m_state.handed = nullptr;
    // What a release lets go of follows from the objects alive before and after it.
    const bool release = step.check_holdings && step.release && !m_settings.shared_module;
    // The counts have to be taken before the call, since NoteRelease works with differences. For
    // other steps the empty values are never read.
    const HostCounts counts_before = release ? m_state.host.Counts() : HostCounts();
    const Holdings held_before = release ? m_state.Holding() : Holdings();
    // Set right around the call, so that a call that does not return is still the one on record
    // for this thread.
    EnterThreadCall(m_thread, step.Object(), step.call.c_str());
    const int result = m_state.Enter(step.call.c_str(), [&] { return step.run(m_state); });
    LeaveThreadCall(m_thread);
    // Before the checks: HandlesOf, Holding and LiveAnswer below answer from the state and must
    // already include this call.
    step.Keep(m_state, result);
    if (step.stops_road) Stopped(step.call.c_str(), result);
    if (step.label) m_report->Result(step.label(m_state), result);
    if (step.note) step.note(m_state, result);
    // Has to follow Keep, because it compares the holdings before the release with those after it.
    if (release) NoteRelease(step, counts_before, held_before);
    // Messages use the step's own name, else its label, else the bare name of the call.
    const std::string name = step.name ? step.name(m_state) : step.label ? step.label(m_state) : step.call;
    if (step.release) {
        m_report->Line("count " + std::to_string(result));
        // A release returns the references left, not a result code, so it is compared with the
        // handles the state still has on that object.
        const int count = m_state.HandlesOf(step.on);
        if (Exact()) Expect(result == count, {name + " left count " + std::to_string(result), std::to_string(count)});
    } else {
        ExpectResult(step, name, result);
    }
    if (!step.Checks()) {
        // Under faults every call is held to its own rule, also those whose
        // lines are otherwise shown and compared with the next step's.
        if (m_settings.check && !Exact()) ExpectCall(name, step, result, m_report->TakeTrace());
        if (step.then) step.then(m_state, result);
        return;
    }
    // When steps are checked together, failures carry the name of the group and not just that of
    // the last call.
    const std::string after = step.group ? step.group(m_state) : name;
    // A release's result is a count, which the line check must not read as a result code, so 0 is
    // passed for it.
    if (step.check_lines) ExpectTrace(after, step, step.release ? 0 : result);
    if (step.then) step.then(m_state, result);
    // A release's live-object answer comes before the counts, a creation's after.
    if (step.check_live && step.release) ExpectLiveAnswer(after, m_state.LiveAnswer());
    if (step.check_holdings) ExpectHoldings(after, m_state.Holding());
    if (step.check_live && !step.release) ExpectLiveAnswer(after, m_state.LiveAnswer());
}

void RoadDriver::ExpectResult(const RoadStep& step, const std::string& name, int got) {
    // The answer of such a step covers the whole module, so objects of other threads can change
    // it.
    if (step.whole_module && m_settings.shared_module) return;
    if (step.rule == ResultRule::Always) {
        // Compared in every check mode, faults or not.
        Expect(got == step.result, {name + " returned " + ResultText(got), ResultText(step.result)});
        return;
    }
    const CheckPoint point(*m_report, name + ": result", m_settings.check);
    if (Exact()) {
        // Only without faults is the table's result the one to expect; an injected fault may
        // rightly change it.
        Expect(got == step.result, {name + " returned " + ResultText(got), ResultText(step.result)});
    }
    // A success without its object, or a failure with one, is broken
    // protocol: a failure in every mode, --no-check included.
    const bool made = m_state.handed != nullptr;
    // True when the two disagree. A result of 0 without an object gives false == false and fails;
    // a negative result with an object gives true == true and fails; 0 with an object gives false
    // == true and passes.
    if (step.HandsOut() && (got < 0) == made) {
        m_report->Fail(name + " returned " + ResultText(got) +
                       (made ? " and still wrote an object" : " without its object"));
    }
}

// Picks one ending, the strongest first: a recorded failure, then a stop without any fault set,
// then a stop under faults, then a complete road.
RoadEnd RoadDriver::Finish() {
    RoadEnd end;
    const bool faults = m_settings.faults.Any();
    // A recorded failure wins over a stop, so a road that stopped under a fault and also broke a
    // check is reported as failed.
    if (m_report->Failed()) {
        end.status = RoadEnd::Status::Failed;
        end.step = m_report->FirstFailureCall();
        // The prefix separates differences found by checking from fatal failures.
        end.found = m_report->FirstFailure().Within(m_report->FirstFailureFatal() ? "" : "check failed: ");
        end.text = end.found.Text();
    } else if (!m_stopped_at.empty() && !faults) {
        // A step of the road failed although the host injected nothing.
        end.status = RoadEnd::Status::Failed;
        end.step = m_stopped_at;
        end.result = m_stopped_result;
        end.text =
            "road stopped at " + m_stopped_at + ": " + ResultText(m_stopped_result) + " without an injected fault";
        end.found = end.text;
    } else if (!m_stopped_at.empty()) {
        // A stop is an acceptable outcome when faults were set, so the status is not set to Failed
        // here.
        end.step = m_stopped_at;
        end.result = m_stopped_result;
        end.text = "road stopped at " + m_stopped_at + ": " + ResultText(m_stopped_result) +
                   ", as injected; every object, reference and block released" +
                   (m_settings.check ? "; check passed" : "");
    } else {
        end.text = std::string("road complete, every object, reference and block released") +
                   (m_settings.check ? "; check passed" : "");
    }
    // False only when FaultsReached found a fault that never came due; a road without faults
    // therefore counts as reached.
    end.fault_reached = !m_fault_unreached;
    m_report->End(end);
    return end;
}

// Arms each fault whose setting is on and writes a line for it. For the numbered faults zero means
// off and counting starts at 1: allocation 3 leaves the first two alone and fails from the third
// on.
void RoadDriver::InjectFaults() {
    const RoadFaults& faults = m_settings.faults;
    if (faults.fail_allocation != 0) {
        m_state.host.allocator.FailFrom(faults.fail_allocation);
        m_report->Line("fault: host allocation " + std::to_string(faults.fail_allocation) +
                       " counted from here, and every later one, fails");
    }
    if (faults.fail_lookup != 0) {
        // The same number can fail a single lookup or that one and all after it, which also shows
        // how the module behaves when a later lookup works again.
        if (faults.fail_later_lookups) {
            m_state.host.locator.FailLookupsFrom(faults.fail_lookup, faults.lookup_failure);
        } else {
            m_state.host.locator.FailOneLookup(faults.fail_lookup, faults.lookup_failure);
        }
        m_report->Line("fault: service lookup " + std::to_string(faults.fail_lookup) + " counted from here" +
                       (faults.fail_later_lookups ? ", and every later one," : " (only that one)") + " fails with " +
                       ResultText(faults.lookup_failure));
    }
    if (faults.null_lookup != 0) {
        m_state.host.locator.NullOneLookup(faults.null_lookup);
        m_report->Line("fault: service lookup " + std::to_string(faults.null_lookup) +
                       " counted from here (only that one) succeeds with a null pointer");
    }
    if (faults.refuse_enlargements) {
        m_state.host.tracer.RefuseEnlargements();
        m_report->Line("fault: every enlargement of a message's buffer is refused with " +
                       ResultText(oru::result::OutOfMemory));
    }
    if (faults.fail_prepare) {
        m_state.host.tracer.FailPrepareMsg(faults.prepare_failure);
        m_report->Line("fault: every new message (PrepareMsg) is answered " + ResultText(faults.prepare_failure) +
                       " without a buffer");
    }
    if (faults.no_level_answer) {
        m_state.host.tracer.AnswerLevelQuery(false);
        m_report->Line("fault: the tracer does not answer the level query");
    }
    if (m_settings.window != nullptr) {
        // Started even when fail_heap is 0, because Unload asks the window for the blocks left by
        // the module's calls.
        m_settings.window->Start(faults.fail_heap);
        if (faults.fail_heap != 0) {
            m_report->Line("fault: process-heap allocation " + std::to_string(faults.fail_heap) +
                           " inside the module's calls (only that one) fails");
        }
    }
}

bool RoadDriver::Load() {
    m_report->Step("module", "load", "load " + m_settings.module_path);
    m_report->Call("load");
    // Has to be taken before the load: Unload compares against it to find objects that stay
    // mapped.
    m_objects_before_load = LoadedObjects();
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    const bool loaded = m_state.loader.Load(m_settings.module_path);
    // The time is recorded in microseconds, also for a load that failed.
    m_state.times.Add("load",
                      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    if (!loaded) {
        Fatal(m_state.loader.Error());
        return false;
    }
    m_report->Line("loaded; entries oruGetObjectFactory and oruCanUnloadModule found");
    return true;
}

// Compares the lines of a step, or of a group of steps, with the table. Two views are checked: the
// messages the module began, whatever their level, and the lines the host accepted. Without exact
// mode the work goes to ExpectCall.
void RoadDriver::ExpectTrace(const std::string& call, const RoadStep& step, int result) {
    const std::vector<ExpectedLine>& expected = step.lines;
    const CheckPoint point(*m_report, call + ": lines", m_settings.check);
    const StepTrace trace = m_report->TakeTrace();
    // Under faults lines may be missing or different, so the call is held to its rule and not to
    // the fixed list.
    if (!Exact()) {
        ExpectCall(call, step, result, trace);
        return;
    }
    for (const std::string& fault : trace.faults) Fatal(call + ": host tracer fault: " + fault);
    std::vector<ExpectedLine> shown;
    for (const ExpectedLine& line : expected) {
        // The host declines lines above its level. With host level 2 and expected levels 1, 3, 2,
        // two lines are shown, while the level check below still wants all three.
        if (line.level <= m_settings.level) shown.push_back(line);
    }
    // Every message the module begins, declined by the host's level or not.
    std::vector<unsigned> levels;
    for (const ExpectedLine& line : expected) levels.push_back(line.level);
    Expect(trace.prepare_levels == levels,
           {call + ": the host tracer got new messages (PrepareMsg) at levels [" + Joined(trace.prepare_levels) + "]",
            "[" + Joined(levels) + "]"});
    // One size for each expected message, all equal: three expected lines need three requests of
    // RequestedSize.
    Expect(trace.prepare_sizes == std::vector<unsigned>(levels.size(), m_golden.RequestedSize()),
           {call + ": the host tracer got new messages (PrepareMsg) of sizes [" + Joined(trace.prepare_sizes) + "]",
            std::to_string(m_golden.RequestedSize()) + " each"});
    // Runs to the end of the longer list. The first line missing or left over is reported and ends
    // the loop, so one lost line at the end does not bring a row of further failures.
    for (std::size_t i = 0; i < shown.size() || i < trace.messages.size(); ++i) {
        if (i >= trace.messages.size()) {
            Expect(false, call + ": missing line [" + std::to_string(shown[i].level) + "] " + shown[i].Describe());
            break;
        }
        const auto& message = trace.messages[i];
        if (i >= shown.size()) {
            Expect(false,
                   call + ": unexpected line [" + std::to_string(message.level) + "] " + QuotedBytes(message.text));
            break;
        }
        Expect(message.level == shown[i].level && shown[i].Matches(message.text),
               {call + ": line [" + std::to_string(message.level) + "] " + QuotedBytes(message.text),
                "[" + std::to_string(shown[i].level) + "] " + shown[i].Describe()});
        // Each line needs exactly one buffer request of the expected size, so a second request for
        // the same message fails here as well.
        Expect(message.sizes == std::vector<unsigned>{m_golden.RequestedSize()},
               {call + ": the line's buffer requests were " +
                    (message.sizes.empty() ? std::string("none") : Joined(message.sizes)),
                "one of " + std::to_string(m_golden.RequestedSize()) + " bytes"});
    }
    Expect(trace.open_messages == 0,
           call + ": " + std::to_string(trace.open_messages) + " messages begun and never submitted");
}

// The check for roads with faults: tracer faults are still fatal, and CheckCall judges result and
// lines together, knowing which kinds of fault were set. An empty finding means the call kept its
// rule.
void RoadDriver::ExpectCall(const std::string& call, const RoadStep& step, int result, const StepTrace& trace) {
    for (const std::string& fault : trace.faults) Fatal(call + ": host tracer fault: " + fault);
    const Finding difference = CheckCall(step.Rule(), m_golden, m_settings.level, Injected(), result, trace.messages);
    Expect(difference.empty(), difference.Within(call + ": "));
}

// Passes on the kinds of fault that were set, not whether they have struck yet. A failing lookup
// also brings the code it returns, as that code may come back as the call's result.
CallFaults RoadDriver::Injected() const {
    const RoadFaults& faults = m_settings.faults;
    CallFaults injected;
    injected.allocation = faults.fail_allocation != 0;
    injected.heap = faults.fail_heap != 0;
    injected.tracer = faults.refuse_enlargements || faults.fail_prepare || faults.no_level_answer;
    if (faults.fail_lookup != 0) injected.lookup_codes.push_back(faults.lookup_failure);
    injected.null_lookup = faults.null_lookup != 0;
    return injected;
}

void RoadDriver::ExpectHoldings(const std::string& after, const Holdings& holdings) {
    // Printed before the early return, so the counts are in the report also when they are not
    // judged.
    m_report->PrintCounts();
    if (!Exact() || m_settings.shared_module) return;  // other roads hold what they hold
    const CheckPoint point(*m_report, "after " + after + ": references and blocks", true);
    // Expected is the baseline plus what the live objects should hold: with 1 allocator reference
    // at the start and 2 held by objects, the host must have 3.
    HostCounts expected = m_start;
    expected.allocator_references += holdings.allocator;
    expected.tracer_references += holdings.tracer;
    expected.locator_references += holdings.locator;
    expected.live_blocks += holdings.blocks;
    const HostCounts got = m_state.host.Counts();
    expected.live_bytes = got.live_bytes;  // the object's size depends on the platform
    // m_left_by names the release where the counts first went wrong, which may lie several steps
    // back.
    Expect(got == expected, {"after " + after + ": host has " + Describe(got), Describe(expected) + m_left_by});
}

// Finds the release to blame for a leftover. It fails nothing itself: it fills m_left_by, which
// ExpectHoldings and Unload add to their messages.
void RoadDriver::NoteRelease(const RoadStep& step, const HostCounts& before, const Holdings& held_before) {
    if (!m_left_by.empty()) return;  // the first release that went wrong is the one to name
    const Holdings held_after = m_state.Holding();
    HostCounts expected = before;
    // The host must lose exactly what the objects gave up. With 5 references before, and holdings
    // falling from 3 to 1, it must have 5 - 2 = 3 afterwards.
    expected.allocator_references -= held_before.allocator - held_after.allocator;
    expected.tracer_references -= held_before.tracer - held_after.tracer;
    expected.locator_references -= held_before.locator - held_after.locator;
    expected.live_blocks -= held_before.blocks - held_after.blocks;
    const HostCounts got = m_state.host.Counts();
    const std::string difference = DescribeDifference(got, expected);
    if (difference.empty()) return;
    m_left_by = std::string("; left by ") + step.Object() + "." + step.call + " (" + difference + ")";
    // Nothing the object held let go: the object itself lives on.
    const bool let_go = held_before.allocator != held_after.allocator || held_before.blocks != held_after.blocks;
    // The state says something was let go, yet neither the allocator references nor the live
    // blocks moved.
    if (let_go && got.allocator_references == before.allocator_references && got.live_blocks == before.live_blocks) {
        m_left_by += std::string(": the ") + step.Object() + " is still alive";
    }
}

// The module is asked and the answer shown in every mode, so the calls made do not depend on the
// settings. It is judged only in exact mode and when no other road shares the module.
void RoadDriver::ExpectLiveAnswer(const std::string& after, int expected) {
    // CanUnloadModule() gives the module's entry, and the second pair of brackets calls it.
    const int answer = m_state.Enter("oruCanUnloadModule", [&] { return m_state.loader.CanUnloadModule()(); });
    m_report->Result("oruCanUnloadModule()", answer);
    if (Exact() && !m_settings.shared_module) {
        const CheckPoint point(*m_report, "after " + after + ": live-object answer", true);
        Expect(answer == expected,
               {"after " + after + ": oruCanUnloadModule() returned " + ResultText(answer), ResultText(expected)});
    }
}

// A fault that never came due has tested nothing. That is no failure of the module, so it is
// listed and flagged for the ending without failing the road.
void RoadDriver::FaultsReached() {
    const RoadFaults& faults = m_settings.faults;
    std::vector<std::string> unreached;
    if (faults.fail_allocation != 0 && m_state.host.allocator.FailedAllocations() == 0) {
        unreached.push_back("host allocation " + std::to_string(faults.fail_allocation) +
                            " was never reached: the road made " +
                            Counted(m_state.host.allocator.AllocateCalls(), "host allocation"));
    }
    const std::size_t lookups = m_state.host.locator.Lookups();
    for (const std::size_t kth : {faults.fail_lookup, faults.null_lookup}) {
        // Lookups are judged by the number made: fault 5 is unreached after 4 lookups and reached
        // after 5. Zero means that fault was not set.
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
    // A step of its own, opened only when there is something to list.
    m_report->Step("host", "faults", "faults");
    for (const std::string& line : unreached) m_report->Line(line);
}

// Judges what is left after all steps, then unloads. The leftovers are reported as fatal without
// asking for exact mode, so they count under faults as well.
void RoadDriver::Unload() {
    m_report->Step("module", "oruCanUnloadModule", "oruCanUnloadModule() after every release");
    const int answer = m_state.Enter("oruCanUnloadModule", [&] { return m_state.loader.CanUnloadModule()(); });
    m_report->Result("oruCanUnloadModule()", answer);
    m_report->PrintCounts();
    const HostCounts now = m_state.host.Counts();
    for (const IoStub* io : {&m_state.host.io, &m_state.text_io, &m_state.image_io, &m_state.attachment_io}) {
        // The stubs must not have been used at all: a single call or a reference still held is
        // enough, and only the first such stub is reported.
        if (io->Calls() != 0 || io->References() != 0) {
            Fatal("the module called an IIO object " + std::to_string(io->Calls()) + " times and keeps " +
                  std::to_string(io->References()) + " references on it");
            break;
        }
    }
    // Nothing should be alive now, so the counts must equal the baseline as they are, live bytes
    // included, which ExpectHoldings leaves out.
    if (now != m_start) {
        Fatal({"after every release the host has " + Describe(now), Describe(m_start) + m_left_by});
    }
    // Unloading would take away the code that the live objects still need, so the module stays
    // loaded and the heap is not judged.
    if (answer != oru::result::Ok && !m_settings.shared_module) {
        Fatal("after every release oruCanUnloadModule() returned " + ResultText(answer) +
              ": the module keeps live objects");
        m_report->Line("the module is not unloaded");
        return;
    }
    m_report->Step("module", "unload", "unload");
    if (!m_state.loader.Unload()) {
        Fatal(m_state.loader.Error());
        return;
    }
    m_report->Line("unloaded");
    if (m_settings.window != nullptr) {
        // Counted after the unload, so that blocks the module frees while it is being unloaded are
        // not held against it.
        const std::size_t blocks = m_settings.window->LiveBlocks();
        // Covers every object mapped since the load began, so libraries that the module brought in
        // are found too.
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
