// The checks of a module's file.
#include "tools/cli/inspect/file_checks.h"

#include <algorithm>
#include <string>

#include "oru/interfaces/module_exports.h"
#include "tools/cli/inspect/contracts.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

// Turns the facts ReadModuleFile gathered into findings, without opening the file again.
// CheckModuleFile drives the work: it appends one finding per rule in a fixed order, passes
// included, so a reader sees which rules were checked as well as which failed. FileFinding fills
// in the subject they share, while CheckExports and Joined build the longer reasons. LoadableHere
// also serves Inspect, which skips the probe on a mismatch, so that decision and the
// class-and-machine finding cannot disagree.
std::string Joined(const std::vector<std::string>& items, const char* separator = ", ") {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += separator;
        text += item;
    }
    return text;
}

Finding FileFinding(Level level, const char* check, std::string reason, const char* contract) {
    return Finding{level, check, "file", std::move(reason), contract};
}

// Compares the two lists in both directions, since a module can lack an entry and export too much
// at once. Exports of only oruGetObjectFactory and helper give "does not export
// oruCanUnloadModule; also exports helper (...)", in a single finding.
Finding CheckExports(const ModuleFile& file) {
    const std::vector<std::string> entries = {oru::kCanUnloadModuleSymbol, oru::kGetObjectFactorySymbol};
    std::vector<std::string> missing;
    std::vector<std::string> stray;
    for (const std::string& entry : entries) {
        if (std::find(file.exports.begin(), file.exports.end(), entry) == file.exports.end()) missing.push_back(entry);
    }
    for (const std::string& name : file.exports) {
        if (std::find(entries.begin(), entries.end(), name) == entries.end()) stray.push_back(name);
    }
    if (missing.empty() && stray.empty()) {
        return FileFinding(Level::Pass, "exports", "exports exactly oruGetObjectFactory and oruCanUnloadModule",
                           kContractLoading);
    }
    std::string reason;
    if (!missing.empty()) reason = "does not export " + Joined(missing);
    if (!stray.empty()) {
        // The separator is needed only when the missing half has already been written.
        if (!reason.empty()) reason += "; ";
        reason += "also exports " + Joined(stray) + " (a clash with the host's or another module's symbols)";
    }
    return FileFinding(Level::Fail, "exports", reason, kContractLoading);
}

}  // namespace

// Both parts must match: modules for two different processors can share the 64-bit class, and the
// loader would still refuse the foreign one.
bool LoadableHere(const ModuleFile& file) { return file.elf_class == ToolClass() && file.machine == ToolMachine(); }

std::vector<Finding> CheckModuleFile(const ModuleFile& file) {
    std::vector<Finding> findings;
    const std::string kind = ClassName(file.elf_class) + " " + MachineName(file.machine);
    const std::string tool = ClassName(ToolClass()) + " " + MachineName(ToolMachine());
    if (LoadableHere(file)) {
        findings.push_back(FileFinding(Level::Pass, "class-and-machine", kind + ", as this tool", kContractAbi));
    } else {
        findings.push_back(FileFinding(Level::Fail, "class-and-machine",
                                       kind + ", this tool is " + tool + ": it cannot load the module", kContractAbi));
    }
    // A failure here does not end the checks, so one run reports the remaining rules as well.
    findings.push_back(
        file.shared_object
            ? FileFinding(Level::Pass, "shared-object", "a shared object (ET_DYN)", kContractLoading)
            : FileFinding(Level::Fail, "shared-object", "not a shared object (ET_DYN)", kContractLoading));
    findings.push_back(CheckExports(file));
    // ReadModuleFile also sets executable_stack when the PT_GNU_STACK entry is absent, so the
    // failing branch asks stack_header which of the two reasons applies.
    if (!file.executable_stack) {
        findings.push_back(
            FileFinding(Level::Pass, "executable-stack", "PT_GNU_STACK asks for no execution", kContractFile));
    } else {
        findings.push_back(FileFinding(Level::Fail, "executable-stack",
                                       file.stack_header ? "PT_GNU_STACK asks for an executable stack, which "
                                                           "loading it would give the whole host process"
                                                         : "no PT_GNU_STACK entry: the loader gives the whole "
                                                           "host process an executable stack",
                                       kContractFile));
    }
    // The flag is set by a DT_TEXTREL entry or by DF_TEXTREL in DT_FLAGS; both are reported under
    // the one name.
    findings.push_back(file.text_relocations
                           ? FileFinding(Level::Fail, "text-relocations",
                                         "DT_TEXTREL: the loader must write into the code (not position-independent)",
                                         kContractFile)
                           : FileFinding(Level::Pass, "text-relocations", "no DT_TEXTREL", kContractFile));
    std::vector<std::string> paths;
    // The reader split each path at its colons, so joining with ":" restores the usual form, as in
    // "RPATH /a:/b, RUNPATH /c" when both are present.
    if (!file.rpath.empty()) paths.push_back("RPATH " + Joined(file.rpath, ":"));
    if (!file.runpath.empty()) paths.push_back("RUNPATH " + Joined(file.runpath, ":"));
    // Only a warning: AnyFailure ignores it, so a search path alone leaves the exit status at 0.
    findings.push_back(paths.empty()
                           ? FileFinding(Level::Pass, "search-paths", "no RPATH or RUNPATH", kContractFile)
                           : FileFinding(Level::Warn, "search-paths",
                                         Joined(paths, ", ") + ": the host's system may not have these directories",
                                         kContractFile));
    // The count is DT_INIT_ARRAYSZ divided by the module's own address size: 16 bytes are 2
    // entries in a 64-bit module and 4 in a 32-bit one.
    std::string initialisers = std::to_string(file.initialisers) + " DT_INIT_ARRAY entries";
    if (file.init_function) initialisers += " and DT_INIT";
    findings.push_back(
        FileFinding(Level::Info, "initialisers", initialisers + " (static objects are allowed)", kContractLoading));
    std::string tls = "none";
    if (file.thread_local_storage) {
        tls = "a PT_TLS segment of " + std::to_string(file.tls_size) + " bytes";
        // A segment can exist without exported symbols, so the size is given alone when there are
        // no names.
        if (!file.tls_symbols.empty()) tls += ", exported " + Joined(file.tls_symbols);
    }
    findings.push_back(FileFinding(Level::Info, "thread-local-storage", tls, kContractFile));
    return findings;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
