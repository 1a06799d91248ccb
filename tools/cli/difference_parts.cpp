// The call a difference belongs to, and its signature.
#include "difference_parts.h"

namespace heurap {
namespace tool {

std::string DifferenceCall(const heurap::host::StepName& step, const std::string& current_step_id,
                           const std::string& current) {
    return step.Id() == current_step_id && step.place.thread == 0 ? current : step.call;
}

namespace {

// What was got without the place the road puts in front of a difference
// found on another road or thread: "road 2 (factory.Release): ", "thread 1,
// road 1 (http_session.AppendHtml): ".
std::string WithoutPlace(const std::string& reason) {
    std::size_t at = 0;
    if (reason.compare(0, 7, "thread ") == 0) {
        at = reason.find(", ");
        if (at == std::string::npos) return reason;
        at += 2;
    }
    if (reason.compare(at, 5, "road ") != 0) return reason;
    at += 5;
    const std::size_t digits = at;
    while (at < reason.size() && reason[at] >= '0' && reason[at] <= '9') ++at;
    if (at == digits) return reason;
    if (reason.compare(at, 2, " (") == 0) {
        at = reason.find(')', at);
        if (at == std::string::npos) return reason;
        ++at;
    }
    return reason.compare(at, 2, ": ") == 0 ? reason.substr(at + 2) : reason;
}

}  // namespace

std::string DifferenceSignature(const heurap::host::Finding& found) {
    const std::string got = WithoutPlace(found.got);
    static const std::string kHas = " has ";
    const std::size_t has = got.rfind(kHas);
    const std::string state = has == std::string::npos ? got : got.substr(has + kHas.size());
    return state + "\n" + found.Expected();
}

}  // namespace tool
}  // namespace heurap
