// The --inspect command: options in, output and exit status out.
#include "tools/cli/inspect/inspect_command.h"

#include <cstdio>

#include "tools/cli/failure_line.h"
#include "tools/cli/inspect/inspection.h"
#include "tools/cli/inspect/inspection_json.h"
#include "tools/cli/inspect/inspection_text.h"

namespace heurap {
namespace tool {
namespace inspect {

// Carries one inspection from the parsed options to the exit status. The options are copied into
// InspectionSettings, Inspect fills the result, and one of the two writers prints it to stdout.
// Both error returns come before the writers, so no report is printed for them.
int RunInspectCommand(const Options& options) {
    InspectionSettings settings;
    settings.module_path = options.road.module_path;
    settings.class_id = options.inspect.class_id;
    settings.interfaces = options.inspect.interfaces;
    settings.timeout = options.timeout;
    settings.in_process = options.no_fork;
    Inspection inspection;
    std::string error;
    if (!Inspect(settings, &inspection, &error)) {
        PrintFailureLine(error);
        return 2;
    }
    // Inspect returns true in this case, so the text must be tested separately; otherwise an
    // incomplete probe would be reported as a finished one.
    if (!inspection.tool_error.empty()) {
        PrintFailureLine(inspection.tool_error);
        return 3;
    }
    if (options.format == Format::Json) {
        std::fputs((InspectionJson(inspection).dump(2) + "\n").c_str(), stdout);
    } else {
        WriteInspectionText(inspection, options.road.verbose, options.quiet, stdout);
    }
    // Warnings alone still give 0.
    return AnyFailure(inspection.findings) ? 1 : 0;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
