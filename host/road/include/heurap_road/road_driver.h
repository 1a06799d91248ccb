// The road a host takes with the anti-phishing module, driven once for every
// user (the command-line host, the road tests): load; the factory object for
// class 0xd0ffbc1e; CreateInstance of IAntiPhishingServiceFactory;
// CreateAntiPhishingService; the HTTP and mail session factories; an HTTP
// session on a page; a mail session on a message; GetDKIMIsWhiteDomain; every
// release with the live-object answer and the host's counts; the final unload
// answer; unload.
//
// The driver runs the road's table (RoadSteps) and compares each step with
// what the module must do: its result, the lines it writes (level, sizes asked
// for and exact bytes, from a GoldenLines set), the records it writes into,
// and the references and blocks it holds on the host afterwards. What the
// driver sees goes to a RoadObserver as it happens.
//
//   heurap::host::RoadSettings settings;
//   settings.module_path = "libheurap_fake.so";
//   settings.check = true;
//   heurap::host::RoadDriver driver(settings, page, message, observer);
//   const heurap::host::RoadEnd end = driver.Run();
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "heurap_road/call_times.h"
#include "heurap_road/golden_lines.h"
#include "heurap_road/mail_message.h"
#include "heurap_road/road_input.h"
#include "heurap_road/road_observer.h"
#include "heurap_road/road_settings.h"
#include "heurap_road/road_state.h"
#include "heurap_road/road_steps.h"

namespace heurap {
namespace host {

class RoadRecorder;
struct StepTrace;

class RoadDriver {
public:
    // `place` names the road in its events and in every difference found
    // (beyond the first road on the calling thread, which is shown in full;
    // the others report only their differences, and their lines when
    // settings.every_line says so).
    RoadDriver(const RoadSettings& settings, std::string page, MailMessage message, RoadObserver& observer,
               RoadPlace place = {});
    // The same over an input other drivers share (a run's repetitions).
    RoadDriver(const RoadSettings& settings, std::shared_ptr<const RoadInput> input, RoadObserver& observer,
               RoadPlace place = {});
    ~RoadDriver();
    RoadDriver(const RoadDriver&) = delete;
    RoadDriver& operator=(const RoadDriver&) = delete;

    // Runs the road, reports its end to the observer and returns it.
    RoadEnd Run();
    // Runs the road with `threads` threads over its host, factory and
    // service, once it has made every object and before it releases any:
    // each thread runs `rounds` roads of the table's session steps (the
    // sessions' creations, operations and releases, and the DKIM query) on
    // sessions of its own, each followed by the session operations on the
    // road's own sessions, which every thread shares. Every step of every
    // thread is checked as the road's are, except for what other threads
    // change at the same time (the host's counts, the live-object answer).
    RoadEnd RunWithThreads(unsigned threads, std::size_t rounds);

    // The time of the module's calls so far, by call (the threads' included).
    const CallTimes& Times() const { return m_state.times; }

private:
    // A thread's road over the host and the objects of `road`.
    RoadDriver(RoadDriver& road, RoadObserver& observer, RoadPlace place);

    RoadEnd Drive(unsigned threads, std::size_t rounds);
    bool Load();
    void InjectFaults();
    // One step of the table: the call, its result, its lines, what the
    // module holds after it.
    void RunStep(const RoadStep& step);
    // The threads' roads; their first difference becomes this road's.
    void RunThreads(unsigned threads, std::size_t rounds);
    // One round of a thread: the session steps on its own sessions, then the
    // session operations on the shared ones.
    void RunRound(const RoadState& shared);
    void Unload();
    void FaultsReached();
    RoadEnd Finish();

    // Records where the main road stopped: the first call that failed.
    void Stopped(const char* call, int result);

    // The lines of the call `step` made with `result` (and of the calls
    // before it that check none of their own).
    void ExpectTrace(const std::string& call, const RoadStep& step, int result);
    // Under faults: the call's code and lines against its rule (call_oracle.h).
    void ExpectCall(const std::string& call, const RoadStep& step, int result, const StepTrace& trace);
    // The faults of the road, as the call oracle takes them.
    CallFaults Injected() const;
    void ExpectResult(const RoadStep& step, const std::string& name, int got);
    void ExpectHoldings(const std::string& after, const Holdings& holdings);
    // Remembers in m_left_by whether the release `step` left the counts
    // `before` it other than the objects it let go of held.
    void NoteRelease(const RoadStep& step, const HostCounts& before, const Holdings& held_before);
    void ExpectLiveAnswer(const std::string& after, int expected);
    void Expect(bool ok, const Finding& found);
    void Fatal(const Finding& found);
    bool Exact() const { return m_settings.Exact(); }

    // The settings of the threads' roads (set by RunWithThreads).
    RoadSettings m_thread_settings;
    const RoadSettings& m_settings;
    const GoldenLines& m_golden;
    std::shared_ptr<const std::vector<RoadStep>> m_steps;
    std::shared_ptr<RoadHost> m_host;
    std::shared_ptr<const RoadInput> m_input;  // shared with the threads' roads
    RoadState m_state;
    std::unique_ptr<RoadRecorder> m_report;
    HostCounts m_start;
    std::string m_stopped_at;
    int m_stopped_result = 0;
    bool m_fault_unreached = false;
    unsigned m_thread = 0;  // a thread road's number (1 to N), 0 for the road itself
    // The first release that left the host's counts other than the objects
    // still alive hold: "; left by service_factory.Release (tracer refs 1
    // instead of 0)", added to the difference of the counts at the end.
    std::string m_left_by;
    std::vector<std::string> m_objects_before_load;  // shared objects mapped before the load
};

}  // namespace host
}  // namespace heurap
