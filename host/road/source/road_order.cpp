// The shuffled order of the road's table: the sessions' operations
// interleaved, the sessions' releases in either order.
#include "heurap_road/road_order.h"

#include <cstddef>
#include <random>
#include <string>
#include <utility>

namespace heurap {
namespace host {
namespace {

bool IsSession(const RoadStep& step) {
    return step.on == RoadObject::HttpSession || step.on == RoadObject::MailSession;
}

bool IsOperation(const RoadStep& step) { return IsSession(step) && !step.release; }

}  // namespace

std::vector<RoadStep> ShuffledSteps(std::vector<RoadStep> steps, unsigned seed) {
    std::mt19937 random(seed);
    // The sessions' part of the road: from the first session operation to the
    // last one before the DKIM question that follows them (the misuse after
    // it stays where it is).
    std::size_t first = steps.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].call == "GetDKIMIsWhiteDomain" && first != steps.size()) break;
        if (IsOperation(steps[i])) {
            if (first == steps.size()) first = i;
            end = i + 1;
        }
    }
    if (first < end) {
        // The steps between the operations (the mail session's creation)
        // first, then the two sessions' operations merged at random.
        std::vector<RoadStep> others;
        std::vector<RoadStep> http;
        std::vector<RoadStep> mail;
        for (std::size_t i = first; i < end; ++i) {
            if (!IsOperation(steps[i])) {
                others.push_back(std::move(steps[i]));
            } else if (steps[i].on == RoadObject::HttpSession) {
                http.push_back(std::move(steps[i]));
            } else {
                mail.push_back(std::move(steps[i]));
            }
        }
        std::vector<RoadStep> merged = std::move(others);
        const std::size_t first_operation = merged.size();
        std::size_t h = 0;
        std::size_t m = 0;
        while (h < http.size() || m < mail.size()) {
            const std::size_t left = (http.size() - h) + (mail.size() - m);
            const bool take_http = random() % left < http.size() - h;
            RoadStep step = std::move(take_http ? http[h++] : mail[m++]);
            // One section for both sessions, each call shown with its session.
            step.title = nullptr;
            // The checks keep the call's own name; the result shows its session.
            if (!step.name) step.name = step.label;
            if (step.label) {
                step.label = [label = step.label, kind = take_http ? "http: " : "mail: "](const RoadState& s) {
                    return kind + label(s);
                };
            }
            merged.push_back(std::move(step));
        }
        merged[first_operation].title = [](const RoadState&) {
            return std::string("the HTTP and mail sessions' calls, interleaved");
        };
        for (std::size_t i = 0; i < merged.size(); ++i) steps[first + i] = std::move(merged[i]);
    }
    // The two sessions' releases, one after the other in the table.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        if (steps[i].release && IsSession(steps[i]) && steps[i + 1].release && IsSession(steps[i + 1])) {
            if (random() % 2 == 1) std::swap(steps[i], steps[i + 1]);
            break;
        }
    }
    return steps;
}

}  // namespace host
}  // namespace heurap
