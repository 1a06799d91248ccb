// What a run of roads reports beyond the road's own events: per-call times,
// and a failure of the tool itself (out of memory, say) where the road runs.
#pragma once

#include <string>
#include <vector>

#include "heurap_road/road_observer.h"
#include "report.h"

namespace heurap {
namespace tool {

class RunObserver : public heurap::host::RoadObserver {
public:
    virtual void Timing(const std::vector<StepTime>& times) = 0;
    // The tool failed where the road runs; the run is over.
    virtual void Error(const std::string& text) = 0;
};

}  // namespace tool
}  // namespace heurap
