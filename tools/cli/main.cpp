// heurap-host: runs the anti-phishing module's whole road for a person, a
// script or a CI system, or checks it (see --help). The road runs in a child
// process unless --no-fork says otherwise.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "exit_status.h"
#include "failure_line.h"
#include "heap_window.h"
#include "input_file.h"
#include "inspect/inspect_command.h"
#include "options.h"
#include "report_set.h"
#include "road_runs.h"
#include "run_watch.h"
#include "sweep.h"
#include "tools/cli/mail/mail_reader.h"

namespace {

using heurap::tool::kBadInput;
using heurap::tool::kMisbehaved;
using heurap::tool::kPassed;
using heurap::tool::kToolFailure;
using heurap::tool::PrintFailureLine;

// The road (repeated, or with threads) in a child, or here under --no-fork;
// the outcome to the report. Returns the exit status.
int RunRoad(const heurap::tool::Options& options, const heurap::host::RoadSettings& settings,
            const heurap::tool::RoadInputs& inputs, heurap::tool::RunEvents& report, std::FILE* trace_file) {
    heurap::tool::RunWatch watch(&report, trace_file);
    heurap::tool::RunOutcome outcome;
    if (options.no_fork) {
        heurap::tool::RunRoads(options, settings, inputs, watch);
        outcome = watch.Outcome();
    } else {
        heurap::tool::ChildSettings child_settings;
        child_settings.timeout_seconds = options.timeout;
        child_settings.core = options.core;
        const heurap::tool::ChildEnd child =
            heurap::tool::RunInChild(child_settings, watch, [&](heurap::tool::RunEvents& observer) {
                return heurap::tool::RunRoads(options, settings, inputs, observer);
            });
        if (!watch.ToolError().empty()) {
            PrintFailureLine(watch.ToolError());
            return kToolFailure;
        }
        outcome = watch.Outcome(child, options.timeout);
    }
    // A trace file that could not be written is the tool's failure, before the outcome.
    if (trace_file != nullptr && (std::fflush(trace_file) != 0 || std::ferror(trace_file) != 0)) {
        if (errno == 0) errno = EIO;
        PrintFailureLine("cannot write the trace file " + options.trace_file + ": " + std::strerror(errno));
        return kToolFailure;
    }
    report.Outcome(outcome);
    if (outcome.status == heurap::tool::RunOutcome::Status::Interrupted) {
        return heurap::tool::InterruptedExitStatus(outcome.signal);
    }
    return outcome.status == heurap::tool::RunOutcome::Status::Passed ? kPassed : kMisbehaved;
}

// The module file exists and can be read: otherwise a bad input, named, not a
// module that failed to load.
bool CheckModuleFile(const std::string& path, std::string* reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    const bool regular = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    close(fd);
    if (!regular) *reason = "not a regular file";
    return regular;
}

int Main(int argc, char** argv) {
    // A file-size limit makes a write fail (EFBIG) instead of killing the tool.
    signal(SIGXFSZ, SIG_IGN);
    heurap::tool::Options options;
    std::string error;
    if (!heurap::tool::ParseOptions(argc, argv, &options, &error)) {
        PrintFailureLine(error);
        return kBadInput;
    }
    if (options.help) {
        std::fputs(heurap::tool::UsageText().c_str(), stdout);
        return kPassed;
    }
    if (options.version) {
        std::puts(heurap::tool::VersionText().c_str());
        return kPassed;
    }
    if (options.inspect.enabled) return heurap::tool::inspect::RunInspectCommand(options);
    const bool heap_faults = options.road.faults.fail_heap != 0 || options.sweep == heurap::tool::Sweep::Heap;
    if (heap_faults && heurap::tool::BuildHeapWindow() == nullptr) {
        PrintFailureLine(std::string(options.road.faults.fail_heap != 0 ? "--fail-heap" : "--sweep heap") + ": " +
                         heurap::tool::ProcessHeapChecksOff());
        return kBadInput;
    }
    // Never a silent window that counts nothing: the run says the checks are off.
    if (heurap::tool::ProcessHeapReplaced()) PrintFailureLine(heurap::tool::ProcessHeapChecksOff());
    if (!CheckModuleFile(options.road.module_path, &error)) {
        PrintFailureLine("cannot read the module " + options.road.module_path + ": " + error);
        return kBadInput;
    }
    const auto input = std::make_shared<heurap::host::RoadInput>();
    std::string message;
    if (!heurap::tool::ReadInput(options.road.page_path, options.max_input, &input->page, &error)) {
        PrintFailureLine("cannot read the page " + options.road.page_path + ": " + error);
        return kBadInput;
    }
    if (!heurap::tool::ReadInput(options.road.message_path, options.max_input, &message, &error)) {
        PrintFailureLine("cannot read the message " + options.road.message_path + ": " + error);
        return kBadInput;
    }
    input->message = heurap::tool::ReadMailMessage(message);
    message = std::string();
    const heurap::tool::RoadInputs inputs = input;

    // The reports first: a closed standard output is seen before any file
    // opened later could take its place.
    bool bad_report_file = false;
    heurap::tool::ReportSet reports(options, &error, &bad_report_file);
    if (!error.empty()) {
        PrintFailureLine(error);
        return bad_report_file ? kBadInput : kToolFailure;
    }
    heurap::host::RoadSettings settings = options.road;
    if (options.threads == 1) settings.window = heurap::tool::BuildHeapWindow();
    std::FILE* trace_file = nullptr;
    if (!options.trace_file.empty()) {
        trace_file = std::fopen(options.trace_file.c_str(), "wb");
        if (trace_file == nullptr) {
            PrintFailureLine("cannot write the trace file " + options.trace_file + ": " + std::strerror(errno));
            return kBadInput;
        }
    }
    // A sweep's lines are every point's: to the trace file, or as the report itself.
    int status =
        options.sweep != heurap::tool::Sweep::None
            ? heurap::tool::RunSweep(options, settings, inputs, reports, options.trace_only ? stdout : trace_file)
            : RunRoad(options, settings, inputs, reports, trace_file);
    // A report that could not be written makes the run the tool's failure.
    const std::string unwritten = reports.WriteError();
    if (!unwritten.empty()) {
        PrintFailureLine(unwritten);
        status = kToolFailure;
    }
    if (trace_file != nullptr && std::fclose(trace_file) != 0) {
        PrintFailureLine("cannot write the trace file " + options.trace_file + ": " + std::strerror(errno));
        return kToolFailure;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        PrintFailureLine("out of memory in the tool itself");
    } catch (const std::exception& failure) {
        PrintFailureLine(std::string("the tool failed: ") + failure.what());
    }
    return kToolFailure;
}
