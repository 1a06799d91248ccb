// The verdict of a rule checked on many cases: its first violation, with the
// number of the others, or a pass.
//
//   RuleVerdict refusal;
//   refusal.Violation("QueryInterface(0x1) returned 0x80004002, not 0x80000001");
//   sink.Found(refusal.Result("refusal", "service", "every unanswered id ...", kContractObjectModel));
#pragma once

#include <cstddef>
#include <string>

#include "tools/cli/inspect/finding.h"

namespace heurap {
namespace tool {
namespace inspect {

class RuleVerdict {
public:
    void Violation(const std::string& reason) {
        if (m_count++ == 0) m_first = reason;
    }

    // A pass saying `passed`, or a failure with the first violation and
    // "(and N more)".
    Finding Result(const char* check, const std::string& subject, const std::string& passed,
                   const char* contract) const {
        if (m_count == 0) return Finding{Level::Pass, check, subject, passed, contract};
        std::string reason = m_first;
        if (m_count > 1) reason += " (and " + std::to_string(m_count - 1) + " more)";
        return Finding{Level::Fail, check, subject, reason, contract};
    }

private:
    std::size_t m_count = 0;
    std::string m_first;
};

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
