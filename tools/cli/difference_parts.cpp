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

std::string DifferenceSignature(const std::string& reason) {
    const DifferenceParts parts = SplitDifference(reason);
    static const std::string kHas = " has ";
    const std::size_t has = parts.got.rfind(kHas);
    const std::string state = has == std::string::npos ? parts.got : parts.got.substr(has + kHas.size());
    return state + "\n" + parts.expected;
}

}  // namespace tool
}  // namespace heurap
