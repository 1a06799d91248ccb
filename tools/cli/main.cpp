// heurap-host: runs the anti-phishing module's whole road for a person, a
// script or a CI system, or checks it (see --help). The road runs in a child
// process unless --no-fork says otherwise.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "failure_line.h"
#include "heap_window.h"
#include "input_file.h"
#include "tools/cli/mail/mail_reader.h"
#include "options.h"
#include "report.h"
#include "road_runs.h"
#include "run_watch.h"
#include "sweep.h"

namespace {

using heurap::tool::PrintFailureLine;

// Exit statuses.
constexpr int kPassed = 0;
constexpr int kMisbehaved = 1;
constexpr int kBadInput = 2;
constexpr int kToolFailure = 3;

int Main(int argc, char** argv) {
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
    const bool heap_faults = options.road.faults.fail_heap != 0 || options.sweep == heurap::tool::Sweep::Heap;
    if (heap_faults && heurap::tool::ProcessHeapWindow() == nullptr) {
        PrintFailureLine(std::string(options.road.faults.fail_heap != 0 ? "--fail-heap" : "--sweep heap") +
                         ": this build cannot fail the process heap (the sanitizers own it)");
        return kBadInput;
    }
    heurap::tool::RoadInputs inputs;
    std::string message;
    if (!heurap::tool::ReadInput(options.road.page_path, options.max_input, &inputs.page, &error)) {
        PrintFailureLine("cannot read the page " + options.road.page_path + ": " + error);
        return kBadInput;
    }
    if (!heurap::tool::ReadInput(options.road.message_path, options.max_input, &message, &error)) {
        PrintFailureLine("cannot read the message " + options.road.message_path + ": " + error);
        return kBadInput;
    }
    inputs.message = heurap::tool::ReadMailMessage(message);
    message = std::string();

    heurap::host::RoadSettings settings = options.road;
    if (options.threads == 1) settings.window = heurap::tool::ProcessHeapWindow();
    std::FILE* trace_file = nullptr;
    if (!options.trace_file.empty()) {
        trace_file = std::fopen(options.trace_file.c_str(), "wb");
        if (trace_file == nullptr) {
            PrintFailureLine("cannot write the trace file " + options.trace_file + ": " + std::strerror(errno));
            return kBadInput;
        }
    }
    const std::unique_ptr<heurap::tool::Report> report = heurap::tool::MakeReport(options);
    if (options.sweep != heurap::tool::Sweep::None) {
        return heurap::tool::RunSweep(options, settings, inputs, *report);
    }

    heurap::tool::RunWatch watch(report.get(), trace_file);
    heurap::tool::RunOutcome outcome;
    if (options.no_fork) {
        heurap::tool::RunRoads(options, settings, inputs, watch);
        outcome = watch.Outcome();
    } else {
        const heurap::tool::ChildEnd child =
            heurap::tool::RunInChild(options.timeout, watch, [&](heurap::tool::RunObserver& observer) {
                return heurap::tool::RunRoads(options, settings, inputs, observer);
            });
        if (!watch.ToolError().empty()) {
            PrintFailureLine(watch.ToolError());
            return kToolFailure;
        }
        outcome = watch.Outcome(child, options.timeout);
    }
    if (trace_file != nullptr && std::fclose(trace_file) != 0) {
        PrintFailureLine("cannot write the trace file " + options.trace_file + ": " + std::strerror(errno));
        return kToolFailure;
    }
    report->Outcome(outcome);
    return outcome.status == heurap::tool::RunOutcome::Status::Passed ? kPassed : kMisbehaved;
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
