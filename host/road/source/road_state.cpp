// A road's state: its module calls, each timed and inside the process-heap
// window, and the observations and differences its steps report.
#include "heurap_road/road_state.h"

#include <chrono>
#include <utility>

#include "heurap_road/module_calls.h"
#include "oru/result_codes.h"
#include "road_recorder.h"

namespace heurap {
namespace host {

// Gives a road's steps their access to the module and answers what the road holds at any moment.
// Enter wraps each module call so that the heap window is open only around it, then counts and
// times it. Expect sends differences to the recorder, or keeps the first one when there is none.
// The remaining methods derive their answers from the object slots, so a step must keep those
// slots up to date.
RoadState::RoadState(const RoadSettings& road, const RoadInput& input, RoadHost& road_host)
    : settings(road), page(input.page), message(input.message), host(road_host.host), loader(road_host.loader) {}

int RoadState::Enter(const char* call, const std::function<int()>& f) {
    using Clock = std::chrono::steady_clock;
    // Announced before the window opens, so the observer's own work stays outside it.
    if (m_report != nullptr) m_report->Call(call);
    struct Inside {
        ModuleWindow* window;
        explicit Inside(ModuleWindow* w) : window(w) {
            if (window != nullptr) window->Enter();
        }
        ~Inside() {
            if (window != nullptr) window->Leave();
        }
    };
    Clock::time_point start;
    int result;
    {
        const Inside inside(settings.window);  // the time's record is the host's, not the module's
        start = Clock::now();
        result = f();
    }
    CountModuleCallReturned();
    times.Add(call, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    return result;
}

void RoadState::Line(const std::string& text) {
    if (m_report != nullptr) m_report->Line(text);
}

void RoadState::Record(const RecordBytes& record) {
    if (m_report != nullptr) m_report->Record(record);
}

void RoadState::Expect(bool ok, const Finding& found) {
    // Without the check mode a difference is dropped here and leaves no record.
    if (ok || !settings.check) return;
    if (m_report != nullptr) {
        m_report->Fail(found);
    } else if (m_unreported.empty()) {
        m_unreported = found.Text();
    }
}

bool RoadState::Exact() const { return settings.Exact(); }

Holdings RoadState::Holding() const {
    Holdings held;
    for (const RoadObjectKind& kind : RoadObjects()) {
        if (Held(kind.object) != nullptr) held += kind.keeps;
    }
    return held;
}

int RoadState::HandlesOf(RoadObject object) const {
    const RoadObject is = KindOf(object).is;
    int handles = 0;
    for (const RoadObjectKind& kind : RoadObjects()) {
        // Slots whose kinds share the same `is` count as handles to one object, so two such slots
        // filled give 2.
        if (kind.is == is && Held(kind.object) != nullptr) ++handles;
    }
    return handles;
}

int RoadState::LiveAnswer() const {
    for (const oru::IObject* object : m_objects) {
        // One filled slot is enough for False; Ok needs all of them empty.
        if (object != nullptr) return oru::result::False;
    }
    return oru::result::Ok;
}

}  // namespace host
}  // namespace heurap
