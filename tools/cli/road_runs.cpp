#include "road_runs.h"

#include <chrono>

#include "heurap_road/load_driver.h"
#include "heurap_road/road_driver.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::HostCounts;
using heurap::host::RoadEnd;
using heurap::host::TraceMessage;
using Clock = std::chrono::steady_clock;

// One road's observer: passes every event on for the road reported in full,
// only the calls and the differences (named by the road) for the others, and
// measures each module call (from its Call to the driver's next event, which
// follows the call's return).
class RoadTap final : public heurap::host::RoadObserver {
public:
    RoadTap(RunEvents& target, bool full, heurap::host::CallTimes& times)
        : m_target(target), m_full(full), m_times(times) {}

    void Step(const heurap::host::StepName& step) override {
        Stop();
        if (m_full) m_target.Step(step);
    }
    void Call(const std::string& call) override {
        Stop();
        m_target.Call(call);
        m_call = call;
        m_started = Clock::now();
    }
    void Result(const std::string& call, int code) override {
        Stop();
        if (m_full) m_target.Result(call, code);
    }
    void Trace(const TraceMessage& message) override {
        Stop();
        if (m_full) m_target.Trace(message);
    }
    void Note(const std::string& text) override {
        Stop();
        if (m_full) m_target.Note(text);
    }
    void Counts(const HostCounts& counts) override {
        Stop();
        if (m_full) m_target.Counts(counts);
    }
    void Difference(const std::string& reason, bool fatal, const heurap::host::StepName& step) override {
        Stop();
        m_target.Difference(reason, fatal, step);
    }
    void End(const RoadEnd& end) override {
        Stop();
        m_end = end;
    }
    void Check(const std::string& name, bool held) override {
        if (m_full) m_target.Check(name, held);
    }

    const RoadEnd& Ended() const { return m_end; }

private:
    void Stop() {
        if (m_call.empty()) return;
        m_times.Add(m_call, std::chrono::duration<double, std::micro>(Clock::now() - m_started).count());
        m_call.clear();
    }

    RunEvents& m_target;
    bool m_full;
    heurap::host::CallTimes& m_times;
    std::string m_call;
    Clock::time_point m_started;
    RoadEnd m_end;
};

}  // namespace

int RunRoads(const Options& options, const heurap::host::RoadSettings& settings, const RoadInputs& inputs,
             RunEvents& observer) {
    if (options.threads > 1) {
        heurap::host::LoadSettings load;
        load.road = settings;
        load.threads = options.threads;
        load.rounds = options.repeat;
        const heurap::host::LoadEnd end = heurap::host::RunLoad(load, inputs.page, inputs.message, observer);
        observer.Timing(end.times);
        return end.end.status == RoadEnd::Status::Passed ? 0 : 1;
    }
    heurap::host::CallTimes times;
    RoadEnd end;
    bool failed = false;
    for (std::size_t i = 0; i < options.repeat; ++i) {
        RoadTap tap(observer, i == 0, times);
        heurap::host::RoadPlace place;
        place.road = i + 1;
        heurap::host::RoadDriver(settings, inputs.page, inputs.message, tap, place).Run();
        if (!failed) end = tap.Ended();
        failed = failed || end.status == RoadEnd::Status::Failed;
    }
    if (options.repeat > 1) {
        observer.Step({"host", "repetitions", "repetitions", {}});
        observer.Note(std::to_string(options.repeat) + " roads in one process");
        if (!failed) {
            end.text = std::to_string(options.repeat) + " roads complete, every object, reference and block released" +
                       (settings.check ? "; check passed" : "");
        }
    }
    observer.Timing(times.Medians());
    observer.End(end);
    return failed ? 1 : 0;
}

}  // namespace tool
}  // namespace heurap
