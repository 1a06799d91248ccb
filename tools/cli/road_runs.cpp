// The runs of the road the command line asks for: once, repeated, or with threads.
#include "road_runs.h"

#include "forwarding_events.h"
#include "heurap_road/road_driver.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::RoadEnd;

// A road's events on their way to the run's observer: the road's own end is
// kept, since the run ends with the end of all its roads.
class RoadTap final : public ForwardingEvents {
public:
    explicit RoadTap(RunEvents& target) : ForwardingEvents(&target) {}
    void End(const RoadEnd&) override {}
};

}  // namespace

int RunRoads(const Options& options, const heurap::host::RoadSettings& settings, const RoadInputs& inputs,
             RunEvents& observer) {
    heurap::host::RoadSettings road = settings;
    road.every_line = !options.trace_file.empty() || options.trace_only;
    RoadTap tap(observer);
    heurap::host::CallTimes times;
    RoadEnd end;
    bool failed = false;
    if (options.threads > 1) {
        heurap::host::RoadDriver driver(road, inputs, tap);
        end = driver.RunWithThreads(options.threads, options.repeat);
        times = driver.Times();
        failed = end.status == RoadEnd::Status::Failed;
        if (!failed) {
            end.text = std::to_string(options.threads) + " threads of " + std::to_string(options.repeat) +
                       " rounds: every call, line, count and reference as it must be";
        }
    } else {
        for (std::size_t i = 0; i < options.repeat; ++i) {
            heurap::host::RoadPlace place;
            place.road = i + 1;
            heurap::host::RoadDriver driver(road, inputs, tap, place);
            const RoadEnd ended = driver.Run();
            times.Merge(driver.Times());
            if (!failed) end = ended;
            failed = failed || end.status == RoadEnd::Status::Failed;
        }
        if (options.repeat > 1) {
            observer.Step({"host", "repetitions", "repetitions", {}});
            observer.Note(std::to_string(options.repeat) + " roads in one process");
            if (!failed) {
                end.text = std::to_string(options.repeat) +
                           " roads complete, every object, reference and block released" +
                           (settings.check ? "; check passed" : "");
            }
        }
    }
    observer.Timing(times.Medians());
    observer.End(end);
    return failed ? 1 : 0;
}

}  // namespace tool
}  // namespace heurap
