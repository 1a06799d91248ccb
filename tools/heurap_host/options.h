// The command line of heurap-host.
#pragma once

#include <cstddef>
#include <string>

#include "oru/result_codes.h"

namespace heurap {
namespace tool {

struct Options {
    std::string module_path;   // the module to load
    std::string samples_dir;   // where the sample page and message are
    std::string page_path;     // the HTML page for the HTTP session
    std::string message_path;  // the mail message for the mail session
    unsigned level = 800;      // the host tracer's highest level
    std::size_t fail_allocation = 0;  // N: the N-th host Allocate and every later one fail (0: none)
    std::size_t fail_lookup = 0;      // K: the K-th service lookup fails (0: none)
    bool fail_later_lookups = false;  // and every lookup after it
    int lookup_failure = oru::result::NoInterface;
    bool misuse = false;   // also make the calls a careless host would make
    bool check = false;    // compare everything with what the module must produce
    bool quiet = false;    // print only the outcome
    bool verbose = false;  // also print every lookup and the allocation counts
    bool help = false;

    // Whether a fault is injected; the exact expectations of --check hold only without one.
    bool InjectsFaults() const { return fail_allocation != 0 || fail_lookup != 0; }
};

// Reads argv into `options` (defaults filled in first). Returns false with a
// one-line `error` on an unknown option or a bad value.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The text printed by --help.
std::string UsageText();

}  // namespace tool
}  // namespace heurap
