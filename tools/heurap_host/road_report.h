// What the command-line host prints and checks along the road: the steps, the
// host calls the module made since the previous step (trace lines with level,
// sizes and exact bytes; declined messages; tracer faults; lookups), the
// host's counts, and the first difference from what the module must produce.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "heurap_host/host.h"
#include "options.h"

namespace heurap {
namespace tool {

// What the host tracer received during one step.
struct StepTrace {
    std::vector<heurap::host::TraceMessage> messages;  // finished messages, in order
    std::size_t prepares = 0;   // PrepareMsg calls that began a message (accepted or not)
    std::vector<unsigned> prepare_levels;  // their levels, in order
    std::vector<unsigned> prepare_sizes;   // their sizes, in order
    std::size_t declined = 0;   // of them, those the host declined or failed
    std::vector<std::string> faults;  // protocol faults the tracer noticed
    std::size_t open_messages = 0;    // messages begun and not submitted, now
};

class RoadReport {
public:
    RoadReport(heurap::host::Host& host, const Options& options);

    // "== title".
    void Step(const std::string& title);
    // An indented line of the current step.
    void Line(const std::string& text);
    // "   call -> 0x... (message)".
    void Result(const std::string& call, int code);
    // Prints and returns what the tracer and the locator received since the last call.
    StepTrace TakeTrace();
    // "   host: allocator refs .., tracer refs .., ..., blocks N (B bytes)".
    void PrintCounts();
    // Records a difference found by --check, or (`fatal`) a misbehaviour that
    // fails the run in every mode; the first one recorded is the run's reason.
    // Printed at once.
    void Fail(const std::string& reason, bool fatal = false);
    // Always printed, also with --quiet (after a blank line without it).
    void Outcome(const std::string& text);

    bool Failed() const { return !m_first_failure.empty(); }
    const std::string& FirstFailure() const { return m_first_failure; }
    // Whether the first one recorded was a misbehaviour rather than a difference.
    bool FirstFailureFatal() const { return m_first_fatal; }

private:
    heurap::host::Host& m_host;
    const Options& m_options;
    std::size_t m_calls_seen = 0;
    std::size_t m_messages_seen = 0;
    std::size_t m_faults_seen = 0;
    std::size_t m_lookups_seen = 0;
    std::size_t m_allocations_seen = 0;
    std::string m_first_failure;
    bool m_first_fatal = false;
};

// "0x9cca5603 (IAllocator)" for the ids the road meets, "0x12345678" otherwise.
std::string InterfaceName(unsigned iid);

// The bytes of a record as two-digit hex numbers separated by blanks.
std::string HexBytes(const unsigned char* bytes, std::size_t length);

}  // namespace tool
}  // namespace heurap
