// An inspection: the file's findings, then the probe's, a crash or a hang of
// the module included.
#include "tools/cli/inspect/inspection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/cli/inspect/contracts.h"
#include "tools/cli/inspect/file_checks.h"
#include "tools/cli/inspect/object_probe.h"
#include "tools/cli/inspect/probe_child.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

// Keeps what the probe reports, and the last call it began.
class Collector final : public ProbeSink {
public:
    // Holds a reference, so the inspection must outlive the collector. Findings are appended,
    // which keeps them behind those of the file.
    explicit Collector(Inspection& inspection) : m_inspection(inspection) {}

    // Overwritten by each call, so after a crash or a hang it names the call that was under way;
    // it is empty if none was reported.
    void Call(const std::string& call) override { m_last_call = call; }
    void Object(const ObjectReport& object) override { m_inspection.objects.push_back(object); }
    void Found(const Finding& finding) override { m_inspection.findings.push_back(finding); }

    const std::string& LastCall() const { return m_last_call; }

private:
    Inspection& m_inspection;
    std::string m_last_call;
};

std::string SignalText(int number) {
    // strsignal may return null. Signal 11 typically reads "signal 11 (Segmentation fault)".
    const char* text = strsignal(number);
    return "signal " + std::to_string(number) + " (" + (text != nullptr ? text : "unknown") + ")";
}

}  // namespace

bool Inspect(const InspectionSettings& settings, Inspection* inspection, std::string* error) {
    *inspection = Inspection();
    inspection->settings = settings;
    // Opened first only to test access: a missing or forbidden path is then an error even where
    // CanReadModuleFiles is false and the branch below would settle for a warning.
    const int fd = open(settings.module_path.c_str(), O_RDONLY);
    if (fd < 0) {
        *error = "cannot read the module " + settings.module_path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    std::string file_error;
    inspection->file_read = ReadModuleFile(settings.module_path, &inspection->file, &file_error);
    if (inspection->file_read) {
        // This assigns rather than appends, so it has to come before the probe adds its findings.
        inspection->findings = CheckModuleFile(inspection->file);
    } else if (!CanReadModuleFiles()) {
        // Without a reader the file's rules go unchecked, but the module can still be probed, so
        // this is a warning and the inspection goes on.
        inspection->findings.push_back(Finding{Level::Warn, "file", "file", file_error, kContractFile});
    } else {
        *error = "cannot read the module " + settings.module_path + ": " + file_error;
        return false;
    }
    // The class-and-machine finding already records the failure, and probed stays false. When the
    // file was not read there is nothing to compare, so the probe is tried.
    if (inspection->file_read && !LoadableHere(inspection->file)) return true;

    inspection->probed = true;
    ProbeSettings probe;
    probe.module_path = settings.module_path;
    probe.class_id = settings.class_id;
    probe.interfaces = settings.interfaces;
    Collector collector(*inspection);
    // Here a crash of the module ends the tool itself, and the timeout is not applied.
    if (settings.in_process) {
        ProbeModule(probe, collector);
        return true;
    }
    const ProbeEnd end =
        RunProbeInChild(settings.timeout, collector, [&](ProbeSink& sink) { ProbeModule(probe, sink); });
    // What the collector received before the end is kept; a crash or a hang adds one more finding
    // after it.
    switch (end.kind) {
        case ProbeEnd::Kind::Signaled:
            inspection->findings.push_back(Finding{Level::Fail, "crash", "module",
                                                   SignalText(end.signal) + " during: " + collector.LastCall(),
                                                   kContractObjectModel});
            break;
        case ProbeEnd::Kind::TimedOut:
            inspection->findings.push_back(Finding{
                Level::Fail, "hang", "module",
                "no answer within " + std::to_string(settings.timeout) + " seconds during: " + collector.LastCall(),
                kContractObjectModel});
            break;
        case ProbeEnd::Kind::Exited:
            // A nonzero exit is not held against the module: it becomes tool_error, which
            // RunInspectCommand turns into status 3.
            if (end.status != 0) inspection->tool_error = "the probe of the module failed in the tool itself";
            break;
    }
    return true;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
