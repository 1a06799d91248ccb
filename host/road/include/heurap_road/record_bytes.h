// A verdict record's bytes as the road shows them just before and just after
// the call that fills it, as data for the reports that carry records as
// fields (JSON), and as the note the text report prints:
// "Verdict before: ab ab ..." or "HeuristicVerdictInfo after:  01 ab ... (leading flag set)".
#pragma once

#include <string>

namespace heurap {
namespace host {

struct RecordBytes {
    std::string record;  // "Verdict", "HeuristicVerdictInfo"
    bool after = false;  // the bytes after the call, else before it
    std::string bytes;   // the record's bytes, exactly
    std::string remark;  // "leading flag set", or ""

    // The note of the step: the record, when, the bytes, then "(remark)".
    std::string Note() const;
};

}  // namespace host
}  // namespace heurap
