// What one call into the module must give, stated once for the road driver's
// check mode and the road fuzzer alike. Without a fault: its result, and
// exactly the golden lines the host's level allows, in order, each asking
// for the one size. Under a fault: a prefix of those lines (in order with
// gaps under a process-heap fault), and, only when
// the call failed, at most one level-300 line of the exact text the
// contract gives for that failure (two for an object whose wrapper could not
// be made: the cause, then the wrapper's failure); a failure carries a code the fault
// explains (the injected code where the module passes it on), and a call
// that never fails (session operations, the session-factory getters, the
// DKIM query with a flag) gives its result whatever the fault.
//
//   heurap::host::CallRule rule = ...;  // from the step table
//   heurap::host::CallFaults faults;    // what was injected around the call
//   const std::string difference = heurap::host::CheckCall(rule, golden, level, faults, code, lines);
#pragma once

#include <string>
#include <vector>

#include "heurap_host/trace_record.h"
#include "heurap_road/finding.h"
#include "heurap_road/golden_lines.h"

namespace heurap {
namespace host {

// Where a failed call writes its one level-300 line.
enum class FailureSite {
    None,                // no line (session creation, queries, releases)
    ObjectConstruction,  // the object factories: on the host's tracer, behind the construction message
    ServiceCreation,     // CreateAntiPhishingService: behind the prefix, from the service factory's dispatcher
};

struct CallRule {
    int success = 0;                  // the result without a fault
    std::vector<ExpectedLine> lines;  // the golden lines without a fault, in order
    bool never_fails = false;
    FailureSite site = FailureSite::None;
    // A release may end the trace bridge, whose reset of the analysis
    // library's logger reports its own failure at level 300, the release
    // succeeding all the same (so may an object construction that fails
    // after the object took its share of the bridge).
    bool may_report_reset = false;
};

// The faults in force during one call.
struct CallFaults {
    bool allocation = false;        // host allocations fail
    bool heap = false;              // process-heap allocations fail
    bool tracer = false;            // the tracer declines, refuses or fails messages
    std::vector<int> lookup_codes;  // lookups fail with these codes
    bool null_lookup = false;       // a lookup succeeds with a null pointer

    bool Any() const { return allocation || heap || tracer || !lookup_codes.empty() || null_lookup; }
};

// The texts a failure of `site` with `code` may write at level 300, exactly.
std::vector<std::string> FailureLines(const GoldenLines& golden, FailureSite site, int code);

// Empty when `code` and `lines` are what `rule` allows under `faults` with
// the host's highest level `level`; otherwise the first difference.
Finding CheckCall(const CallRule& rule, const GoldenLines& golden, unsigned level, const CallFaults& faults, int code,
                  const std::vector<TraceMessage>& lines);

}  // namespace host
}  // namespace heurap
