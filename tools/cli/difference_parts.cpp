// The got and expected halves of a difference's reason.
#include "difference_parts.h"

namespace heurap {
namespace tool {

DifferenceParts SplitDifference(const std::string& reason) {
    static const std::string kExpected = ", expected ";
    DifferenceParts parts;
    const std::size_t at = reason.rfind(kExpected);
    if (at == std::string::npos) {
        parts.got = reason;
        parts.expected = "nothing of the kind";
        return parts;
    }
    parts.got = reason.substr(0, at);
    parts.expected = reason.substr(at + kExpected.size());
    return parts;
}

std::string DifferenceCall(const heurap::host::StepName& step, const std::string& current_step_id,
                           const std::string& current) {
    return step.Id() == current_step_id && step.place.thread == 0 ? current : step.call;
}

namespace {

// The reason without the place the road puts in front of a difference found
// on another road or thread: "road 2 (factory.Release): ", "thread 1, road 1
// (http_session.AppendHtml): ".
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

std::string DifferenceSignature(const std::string& reason) {
    const DifferenceParts parts = SplitDifference(WithoutPlace(reason));
    static const std::string kHas = " has ";
    const std::size_t has = parts.got.rfind(kHas);
    const std::string state = has == std::string::npos ? parts.got : parts.got.substr(has + kHas.size());
    return state + "\n" + parts.expected;
}

}  // namespace tool
}  // namespace heurap
