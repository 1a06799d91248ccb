// One inspection of a module: its file read and checked, then what it serves
// probed in a child process (or in this one for a debugger), gathered into
// one result that the text and JSON outputs write.
#pragma once

#include <string>
#include <vector>

#include "tools/cli/inspect/finding.h"
#include "tools/cli/inspect/module_file.h"
#include "tools/cli/inspect/probe_sink.h"

namespace heurap {
namespace tool {
namespace inspect {

struct InspectionSettings {
    std::string module_path;
    unsigned class_id = 0;
    std::vector<unsigned> interfaces;  // --interface, in order
    unsigned timeout = 30;             // seconds the probe may take
    bool in_process = false;           // --no-fork
};

struct Inspection {
    InspectionSettings settings;
    bool file_read = false;  // `file` holds what the file says
    ModuleFile file;
    bool probed = false;  // the probe ran (the file could be loaded here)
    std::vector<ObjectReport> objects;
    std::vector<Finding> findings;  // the file's first, then the probe's
    std::string tool_error;         // the tool's own failure in the child, or ""
};

// Reads and probes the module. Returns false with a one-line `error` when the
// module file cannot be read at all (a bad input, not a finding).
bool Inspect(const InspectionSettings& settings, Inspection* inspection, std::string* error);

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
