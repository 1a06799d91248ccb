/*
 * Runs the same road several times, on one or more threads, and reports them to a single observer
 * as one run. Each road gets its own RoadDriver and RoadTap; the tap times the module calls and
 * forwards events to the SharedReport, which serializes them. The first road of the first thread
 * is passed on in full, the others with their calls and differences. Once the threads have been
 * joined, RunRoads picks the end to report, sends the median times and then that end, and returns
 * the exit status.
 */
#include "road_runs.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "heurap_host/module_loader.h"
#include "heurap_host/road_driver.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::HostCounts;
using heurap::host::RoadEnd;
using heurap::host::TraceMessage;
using Clock = std::chrono::steady_clock;

// Passes a road's events on under one lock: all of them for the road that is
// reported in full, only the calls and the differences (named by the road)
// for the others. Keeps the first failed end and the last end.
class SharedReport {
public:
    explicit SharedReport(RunObserver& target) : m_target(target) {}

    // The event runs while the lock is held, so it must not call back into this object: the mutex
    // is not recursive.
    void Full(bool full, const std::function<void(RunObserver&)>& event) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (full) event(m_target);
    }
    void Call(const std::string& call) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target.Call(call);
    }
    void Difference(const std::string& reason, bool fatal) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_target.Difference(reason, fatal);
    }
    // With several threads, "first" means the first to get the lock here, not the lowest thread or
    // road number. Ends are not forwarded to the target, which gets a single end from RunRoads.
    void Ended(const RoadEnd& end) {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_roads;
        if (end.status == RoadEnd::Status::Failed && !m_failed) {
            m_failed = true;
            m_first_failure = end;
        }
        m_last = end;
    }
    void Times(const std::map<std::string, std::vector<double>>& times) {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : times) {
            auto& all = m_times[entry.first];
            all.insert(all.end(), entry.second.begin(), entry.second.end());
        }
    }
    RunObserver& Target() { return m_target; }
    // These getters and Medians take no lock, so they may be called only when no road is running
    // any more. RunRoads calls them after the joins.
    std::size_t Roads() const { return m_roads; }
    bool Failed() const { return m_failed; }
    const RoadEnd& FirstFailure() const { return m_first_failure; }
    const RoadEnd& Last() const { return m_last; }
    std::vector<StepTime> Medians() const {
        std::vector<StepTime> out;
        for (const auto& entry : m_times) {
            // Sorting works on a copy, so the collected samples stay as they are. Samples 4, 1, 9
            // give the median 4; samples 4, 1, 9, 7 sort to 1, 4, 7, 9 and give (4 + 7) / 2 = 5.5.
            std::vector<double> values = entry.second;
            std::sort(values.begin(), values.end());
            const std::size_t n = values.size();
            const double median = n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
            out.push_back({entry.first, n, median});
        }
        return out;
    }

private:
    std::mutex m_mutex;
    RunObserver& m_target;
    std::size_t m_roads = 0;
    bool m_failed = false;
    RoadEnd m_first_failure;
    RoadEnd m_last;
    std::map<std::string, std::vector<double>> m_times;
};

// One road's observer: measures each module call (from its Call to the
// driver's next event, which follows the call's return) and passes the
// events on to the shared report.
class RoadTap final : public heurap::host::RoadObserver {
public:
    RoadTap(SharedReport& shared, bool full, std::string name) : m_shared(shared), m_full(full), m_name(std::move(name)) {}
    // The samples are handed over once per road, when the tap dies, so the shared report must
    // outlive every tap.
    ~RoadTap() override { m_shared.Times(m_times); }

    void Step(const std::string& title) override {
        // Each event stops the clock before it asks for the shared lock, so waiting for other
        // threads is not counted as time spent in the module.
        Stop();
        m_shared.Full(m_full, [&](RunObserver& o) { o.Step(title); });
    }
    void Call(const std::string& call) override {
        Stop();
        m_shared.Call(call);
        m_call = call;
        // The clock starts last, after the call has been forwarded, which keeps the observer's own
        // work out of the measurement.
        m_started = Clock::now();
    }
    void Result(const std::string& call, int code) override {
        Stop();
        m_shared.Full(m_full, [&](RunObserver& o) { o.Result(call, code); });
    }
    void Trace(const TraceMessage& message) override {
        Stop();
        m_shared.Full(m_full, [&](RunObserver& o) { o.Trace(message); });
    }
    void Note(const std::string& text) override {
        Stop();
        m_shared.Full(m_full, [&](RunObserver& o) { o.Note(text); });
    }
    void Counts(const HostCounts& counts) override {
        Stop();
        m_shared.Full(m_full, [&](RunObserver& o) { o.Counts(counts); });
    }
    void Difference(const std::string& reason, bool fatal) override {
        Stop();
        // Roads not shown in full have no surrounding steps to place the reason, so it gets a
        // prefix such as "thread 2, road 1: ".
        m_shared.Difference(m_full ? reason : m_name + ": " + reason, fatal);
    }
    void End(const RoadEnd& end) override {
        Stop();
        m_shared.Ended(end);
    }

private:
    void Stop() {
        // An empty name means that no call is being timed. After a Call, a Result records the
        // sample and clears the name, so a following Trace adds nothing.
        if (m_call.empty()) return;
        const std::chrono::duration<double, std::micro> took = Clock::now() - m_started;
        m_times[m_call].push_back(took.count());
        m_call.clear();
    }

    SharedReport& m_shared;
    bool m_full;
    std::string m_name;
    std::string m_call;
    Clock::time_point m_started;
    std::map<std::string, std::vector<double>> m_times;
};

}  // namespace

int RunRoads(const Options& options, const heurap::host::RoadSettings& settings, const RoadInputs& inputs,
             RunObserver& observer) {
    SharedReport shared(observer);
    // A copy, because the caller's settings are const and a run with several threads changes two
    // of them.
    heurap::host::RoadSettings road = settings;
    heurap::host::ModuleLoader holder;  // keeps the module loaded while the threads run
    if (options.threads > 1) {
        road.shared_module = true;
        road.window = nullptr;  // the heap window's block count is the whole process's
        // On failure no thread is started, so the step, the difference and the end that a road
        // would have reported are sent from here.
        if (!holder.Load(settings.module_path)) {
            RoadEnd end;
            end.status = RoadEnd::Status::Failed;
            end.step = "load";
            end.text = holder.Error();
            observer.Step("load " + settings.module_path);
            observer.Difference(end.text, true);
            observer.End(end);
            return 1;
        }
    }
    auto roads = [&](unsigned thread) {
        for (std::size_t i = 0; i < options.repeat; ++i) {
            const bool full = thread == 0 && i == 0;
            std::string name = "road " + std::to_string(i + 1);
            if (options.threads > 1) name = "thread " + std::to_string(thread + 1) + ", " + name;
            // The tap is declared before the driver that refers to it, so it is destroyed after
            // the driver.
            RoadTap tap(shared, full, name);
            heurap::host::RoadDriver driver(road, inputs.page, inputs.message, tap);
            driver.Run();
        }
    };
    if (options.threads == 1) {
        roads(0);
    } else {
        std::vector<std::thread> threads;
        // The lambda refers to locals of this function, so every thread must be joined before the
        // function goes on to read the results or returns.
        for (unsigned t = 0; t < options.threads; ++t) threads.emplace_back(roads, t);
        for (std::thread& thread : threads) thread.join();
    }
    // One failed road decides the outcome, even if later roads passed.
    RoadEnd end = shared.Failed() ? shared.FirstFailure() : shared.Last();
    if (options.threads > 1) {
        observer.Step("oruCanUnloadModule() after every thread");
        observer.Call("oruCanUnloadModule");
        // Asked after the joins, when every driver is gone, while the holder still has the module
        // loaded. The first pair of parentheses fetches the entry and the second calls it.
        const int answer = holder.CanUnloadModule()();
        observer.Result("oruCanUnloadModule()", answer);
        // An earlier failure stays the reported reason; the answer itself has already been passed
        // on.
        if (answer != 0 && !shared.Failed()) {
            end.status = RoadEnd::Status::Failed;
            end.step = "oruCanUnloadModule";
            end.text = "after every thread's road oruCanUnloadModule() returned " + std::to_string(answer) +
                       ": the module keeps live objects";
            observer.Difference(end.text, true);
        }
    }
    // A single road keeps its own end text; the summary is for several, such as 6 roads from 2 on
    // each of 3 threads.
    if (shared.Roads() > 1) {
        observer.Step("load");
        observer.Note(std::to_string(shared.Roads()) + " roads: " + std::to_string(options.repeat) + " on each of " +
                      std::to_string(options.threads) + (options.threads == 1 ? " thread" : " threads"));
        if (end.status == RoadEnd::Status::Passed) {
            end.text = std::to_string(shared.Roads()) + " roads complete, every object, reference and block released" +
                       (settings.check ? "; check passed" : "");
        }
    }
    observer.Timing(shared.Medians());
    observer.End(end);
    return end.status == RoadEnd::Status::Passed ? 0 : 1;
}

}  // namespace tool
}  // namespace heurap
