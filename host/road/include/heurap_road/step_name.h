// The name of a step of the road as its events carry it: the object the host
// calls on and the call ("http_session" and "GetVerdict", whose id is
// "http_session.GetVerdict"), the title the text report prints, and where the
// road runs (its number among the repetitions, its thread).
#pragma once

#include <cstddef>
#include <string>

namespace heurap {
namespace host {

// Which road an event belongs to.
struct RoadPlace {
    std::size_t road = 1;  // 1 for the first road (and for the only one)
    unsigned thread = 0;   // 0: the calling thread; 1 to N: the threads of a thread run

    // "road 2", "thread 3, road 1"; "" for the first road on the calling thread.
    std::string Describe() const {
        if (thread != 0) return "thread " + std::to_string(thread) + ", road " + std::to_string(road);
        return road == 1 ? std::string() : "road " + std::to_string(road);
    }
};

struct StepName {
    std::string object;  // "module" for the entry points, "host" for the host's own steps
    std::string call;    // "GetVerdict", "Release"
    // Begins a section of the text report ("== title"); empty for a step that
    // continues the section of the step before.
    std::string title;
    RoadPlace place;

    // "http_session.GetVerdict".
    std::string Id() const { return object + "." + call; }
};

}  // namespace host
}  // namespace heurap
