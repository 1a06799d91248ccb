// The command line of heurap-host (see UsageText), read with getopt_long.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "heurap_road/road_driver.h"

namespace heurap {
namespace tool {

enum class Format { Text, Tap, Json, JsonLines, Junit };
enum class Sweep { None, Alloc, Lookup, Heap };

// One --report FORMAT:FILE: a report written to a file beside standard output's.
struct ReportRequest {
    Format format = Format::Text;
    std::string file;
};

// --inspect: what a module is and serves, and the object-model rules, instead
// of the road.
struct InspectOptions {
    bool enabled = false;
    unsigned class_id = 0xd0ffbc1eu;   // --class, the anti-phishing class by default
    std::vector<unsigned> interfaces;  // --interface, each once, in order
};

struct Options {
    // What the road does: the module, the inputs' names, the level, the
    // faults, --misuse, --check, --verbose.
    heurap::host::RoadSettings road;
    std::string samples_dir;  // where the sample page and message are
    Format format = Format::Text;
    std::vector<ReportRequest> reports;  // --report, in the order given
    Sweep sweep = Sweep::None;
    std::string trace_file;   // every accepted line's bytes, one per line
    bool trace_only = false;  // print just the lines
    bool no_fork = false;     // run the module in this process
    unsigned timeout = 30;    // seconds one module call may go without an event, in the child
    bool core = false;        // a crash in the child may dump core
    bool shuffle = false;     // releases and the two sessions' calls in a random order
    unsigned seed = 0;        // the order's seed (--seed, or drawn when --shuffle has none)
    bool seed_given = false;
    std::size_t max_input = std::size_t(64) << 20;  // bytes of --page or --message
    std::size_t repeat = 1;                         // roads in one process
    unsigned threads = 1;                           // threads running roads at once
    bool quiet = false;                             // print only the outcome
    bool help = false;
    bool version = false;
    InspectOptions inspect;
};

// Reads argv into `options` (defaults filled in first). Returns false with a
// one-line `error` naming the option or argument and the reason.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The text printed by --help.
std::string UsageText();

// "heurap-host X.Y.Z".
std::string VersionText();

// The command line that runs the road of `options` once with `faults`
// instead of its own ("heurap-host --module ./m.so --fail-lookup 5"): what a
// failed sweep point prints to be run alone. Arguments are quoted for a POSIX
// shell where they need it.
std::string ReproducingCommand(const Options& options, const heurap::host::RoadFaults& faults);

// The name of a --sweep or --format value as written on the command line.
const char* SweepName(Sweep sweep);
const char* FormatName(Format format);

}  // namespace tool
}  // namespace heurap
