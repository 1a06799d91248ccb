// What a road is run with: the module, the inputs' names, the host's level,
// the faults to inject, the modes (check, misuse, verbose), the golden lines
// and the window around the module's calls.
#pragma once

#include <cstddef>
#include <string>

#include "heurap_road/golden_lines.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {

// The faults a road can meet on the host's side; 0 or false: none.
struct RoadFaults {
    std::size_t fail_allocation = 0;  // N: the N-th host Allocate and every later one fail
    std::size_t fail_lookup = 0;      // K: the K-th service lookup fails
    bool fail_later_lookups = false;  // and every lookup after it
    int lookup_failure = oru::result::NoInterface;
    std::size_t null_lookup = 0;       // K: the K-th lookup succeeds with a null pointer
    std::size_t fail_heap = 0;         // N: the N-th process-heap allocation inside the module fails
    bool refuse_enlargements = false;  // every buffer enlargement is refused
    bool fail_prepare = false;         // every new message is refused with prepare_failure
    int prepare_failure = oru::result::UnspecifiedError;
    bool no_level_answer = false;  // the tracer does not answer the level query

    bool Any() const {
        return fail_allocation != 0 || fail_lookup != 0 || null_lookup != 0 || fail_heap != 0 || refuse_enlargements ||
               fail_prepare || no_level_answer;
    }
};

// Encloses every call into the module: the process-heap allocations made
// inside are counted (and failed on demand) by whoever implements it.
class ModuleWindow {
public:
    virtual ~ModuleWindow() = default;
    // Opens the window for the road: the n-th allocation inside fails (0: none).
    virtual void Start(std::size_t fail_at) = 0;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    // Allocations made inside so far, failed ones included.
    virtual std::size_t Allocations() const = 0;
    virtual std::size_t Failures() const = 0;
    // Blocks allocated inside and not freed since.
    virtual std::size_t LiveBlocks() const = 0;
};

struct RoadSettings {
    std::string module_path;   // the module to load
    std::string page_path;     // shown, and the session's URL (file://...)
    std::string message_path;  // shown
    unsigned level = 800;      // the host tracer's highest level
    RoadFaults faults;
    bool misuse = false;   // also make the calls a careless host would make
    bool check = false;    // compare everything with what the module must do
    bool verbose = false;  // also report every lookup and the allocation counts
    bool shuffle = false;  // the order of ShuffledSteps (road_order.h) for `seed`
    unsigned seed = 0;
    // Other roads run on the module at the same time: its live-object answer
    // is theirs too, so whoever runs them all checks it at the end.
    bool shared_module = false;
    // Also report the lines of the roads not shown in full (the repetitions
    // after the first, the threads' roads), for a log of every line.
    bool every_line = false;
    const GoldenLines* golden = &ModuleGoldenLines();
    // Around every module call (null: process-heap allocations are not watched).
    ModuleWindow* window = nullptr;

    // The exact expectations hold only without a fault.
    bool Exact() const { return check && !faults.Any(); }
};

}  // namespace host
}  // namespace heurap
