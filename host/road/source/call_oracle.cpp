// The one oracle of a call: its result and its lines, with and without faults.
#include "heurap_road/call_oracle.h"

#include <algorithm>
#include <cstdio>

#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/itracer.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {
namespace {

constexpr unsigned kErrorLevel = 300;
// The code of an exception of no kind the framework knows (the argument
// check of the dispatcher's constructor reaches the construction's
// conversion as one): its line carries a diagnostic text of its own.
constexpr int kUnknownException = static_cast<int>(0x80000072u);

std::string Hex8(unsigned value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", value);
    return digits;
}

// The display text of a failed lookup of `iid` with `code`.
std::string LookupFailure(unsigned iid, int code) {
    return "GetInterfaceException - " + ResultText(code) + ": iid:" + Hex8(iid) +
           ". At oru/rtl/error_handling/../objclient(104) ";
}

std::string Shown(const TraceMessage& line) { return "[" + std::to_string(line.level) + "] " + QuotedBytes(line.text); }

}  // namespace

std::vector<std::string> FailureLines(const GoldenLines& golden, FailureSite site, int code) {
    const unsigned lookups[] = {oru::IAllocator::IID, oru::ITracer::IID};
    std::vector<std::string> texts;
    if (site == FailureSite::ObjectConstruction) {
        const std::string construction = "Exception during object construction: ";
        if (code == oru::result::OutOfMemory) texts.push_back(construction + "std::bad_alloc");
        for (const unsigned iid : lookups) texts.push_back(construction + LookupFailure(iid, code));
        texts.push_back(construction + "SystemException - TracerSocks:: Create() failed to create an object: " +
                        ResultText(code) + ". At content_filtering/internal/helpers/tracer/tracer_socks(51) ");
        texts.push_back(construction + "SystemException - ServiceLocatorSocks::Create(): failed to create an object: " +
                        ResultText(code) +
                        ". At content_filtering/internal/helpers/service_locator/service_locator_socks(50) ");
        // The service factory's trace bridge, set up once it is built.
        if (code == oru::result::OutOfMemory)
            texts.push_back(golden.prefix + "FinalConstruct: Not enough memory std::bad_alloc");
    } else if (site == FailureSite::ServiceCreation) {
        const std::string dispatcher = golden.prefix + "CreateAntiPhishingService: ";
        if (code == oru::result::OutOfMemory) texts.push_back(dispatcher + "Not enough memory std::bad_alloc");
        for (const unsigned iid : lookups) {
            texts.push_back(dispatcher + "oru::ResultCodeException " + LookupFailure(iid, code));
        }
    }
    return texts;
}

Finding CheckCall(const CallRule& rule, const GoldenLines& golden, unsigned level, const CallFaults& faults, int code,
                  const std::vector<TraceMessage>& lines) {
    std::vector<ExpectedLine> allowed;
    for (const ExpectedLine& line : rule.lines) {
        if (line.level <= level) allowed.push_back(line);
    }
    // A failure beyond the one the call is made to give (a careless host's
    // call fails by design).
    const bool failed = code < 0 && code != rule.success;
    if (!faults.Any() || rule.never_fails || !failed) {
        if (code != rule.success) return {"returned " + ResultText(code), ResultText(rule.success)};
    } else {
        const bool explained =
            faults.null_lookup || ((faults.allocation || faults.heap) && code == oru::result::OutOfMemory) ||
            std::find(faults.lookup_codes.begin(), faults.lookup_codes.end(), code) != faults.lookup_codes.end();
        if (!explained) return "returned " + ResultText(code) + ", which none of the call's faults gives";
    }
    std::size_t next = 0;  // the first allowed line not seen yet
    std::size_t errors = 0;
    bool reset_seen = false;
    for (const TraceMessage& line : lines) {
        // A golden line: the next one allowed, or (a line lost to the process
        // heap) a later one.
        std::size_t at = next;
        while (faults.heap && at < allowed.size() &&
               !(allowed[at].level == line.level && allowed[at].Matches(line.text))) {
            ++at;
        }
        if (at < allowed.size() && allowed[at].level == line.level && allowed[at].Matches(line.text)) {
            if (line.sizes != std::vector<unsigned>{golden.RequestedSize()}) {
                return "the line " + Shown(line) + " asked for sizes other than one of " +
                       std::to_string(golden.RequestedSize()) + " bytes";
            }
            next = at + 1;
            continue;
        }
        // A process-heap fault may cost a line one of its pieces: a line of
        // the service or of a construction is all that can be asked then.
        if (faults.heap && (line.text.rfind(golden.prefix, 0) == 0 ||
                            line.text.rfind("Exception during object construction: ", 0) == 0)) {
            continue;
        }
        // The trace bridge's report of its end, from a release or from an
        // object whose construction failed after it took a share.
        const bool may_end_bridge = rule.may_report_reset || rule.site == FailureSite::ObjectConstruction;
        if (line.level == kErrorLevel && may_end_bridge && !reset_seen &&
            line.text.rfind(golden.prefix + "~TracerHolder, ap::set_trace_logger exception: ", 0) == 0) {
            reset_seen = true;
            continue;
        }
        // A failure's line: the contract's text for the failure's code.
        const bool failure = code < 0 && (failed || faults.Any());
        if (line.level == kErrorLevel && failure) {
            // A wrapper that could not be made reports its cause, and the
            // construction then the wrapper's failure: two lines.
            const std::size_t most = rule.site == FailureSite::ObjectConstruction ? 2 : 1;
            if (++errors > most) return "one level-300 line too many: " + Shown(line);
            const std::vector<std::string> texts = FailureLines(golden, rule.site, code);
            const bool exact = std::find(texts.begin(), texts.end(), line.text) != texts.end();
            const bool diagnostic = code == kUnknownException && rule.site == FailureSite::ObjectConstruction &&
                                    line.text.rfind("Exception during object construction: ", 0) == 0;
            if (!exact && !diagnostic) {
                return "the failure " + ResultText(code) + " wrote " + Shown(line) +
                       (texts.empty() ? ", and this call's failures write no line" : ", not the contract's text");
            }
            continue;
        }
        if (next < allowed.size() && !faults.Any()) {
            return {"line " + Shown(line), "[" + std::to_string(allowed[next].level) + "] " + allowed[next].Describe()};
        }
        return "unexpected line " + Shown(line);
    }
    if (!faults.Any() && next < allowed.size()) {
        return "missing line [" + std::to_string(allowed[next].level) + "] " + allowed[next].Describe();
    }
    return {};
}

}  // namespace host
}  // namespace heurap
