// The text output of --inspect.
#include "tools/cli/inspect/inspection_text.h"

#include <cctype>
#include <string>

#include "heurap_host/result_text.h"
#include "tools/cli/inspect/finding_counts.h"
#include "tools/cli/inspect/probed_interfaces.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

// Writes the inspection for a person in up to four parts: the file, what the class serves, the
// findings and a closing count. WriteInspectionText decides which parts appear and hands the first
// to WriteFile, while the small helpers here shape lists and names. With quiet set, the first two
// parts and the headings are dropped and the findings are filtered, but the count is still
// written.
std::string Joined(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

std::string LibraryName(const NeededSymbols& group) {
    return group.library.empty() ? "without a version requirement" : group.library;
}

// The search paths get a line only when present, whereas exports and needs are printed even when
// empty, as "none".
void WriteFile(const ModuleFile& file, bool verbose, std::FILE* out) {
    std::fprintf(out, "The file\n");
    std::fprintf(out, "  %s %s%s\n", ClassName(file.elf_class).c_str(), MachineName(file.machine).c_str(),
                 file.shared_object ? ", a shared object" : "");
    std::fprintf(out, "  exports: %s\n", Joined(file.exports).c_str());
    std::fprintf(out, "  needs: %s\n", Joined(file.needed).c_str());
    std::vector<std::string> groups;
    for (const NeededSymbols& group : file.undefined) {
        // Each group shows its library and how many symbols it is to provide: 12 names from
        // libc.so.6 give "libc.so.6 12".
        groups.push_back(LibraryName(group) + " " + std::to_string(group.symbols.size()));
    }
    std::fprintf(out, "  undefined symbols, by the library to provide them: %s\n", Joined(groups).c_str());
    if (verbose) {
        for (const NeededSymbols& group : file.undefined) {
            std::fprintf(out, "    %s: %s\n", LibraryName(group).c_str(), Joined(group.symbols).c_str());
        }
    }
    if (!file.rpath.empty()) std::fprintf(out, "  RPATH: %s\n", Joined(file.rpath).c_str());
    if (!file.runpath.empty()) std::fprintf(out, "  RUNPATH: %s\n", Joined(file.runpath).c_str());
}

// LevelName's lower-case spelling is shared with the JSON output, so the capitals are made here.
std::string Upper(const char* text) {
    std::string upper = text;
    // The cast to unsigned char is required: toupper is undefined for negative values, which a
    // plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

}  // namespace

void WriteInspectionText(const Inspection& inspection, bool verbose, bool quiet, std::FILE* out) {
    if (!quiet) std::fprintf(out, "Inspecting %s\n", inspection.settings.module_path.c_str());
    if (!quiet && inspection.file_read) WriteFile(inspection.file, verbose, out);
    if (!quiet && inspection.probed) {
        std::fprintf(out, "What class %s serves\n", host::HexWord(inspection.settings.class_id).c_str());
        // Printed only after a probe ran, so "no object" is not confused with a module that could
        // not be loaded here, for which the whole part is missing.
        if (inspection.objects.empty()) std::fprintf(out, "  no object\n");
        for (const ObjectReport& object : inspection.objects) {
            std::vector<std::string> names;
            for (const unsigned id : object.interfaces) {
                const std::string name = InterfaceName(id);
                // An id the table lacks is shown by its number alone.
                names.push_back(name.empty() ? host::HexWord(id) : host::HexWord(id) + " " + name);
            }
            std::fprintf(out, "  %s, from %s: %s\n", object.name.c_str(), object.made_by.c_str(),
                         Joined(names).c_str());
        }
    }
    if (!quiet) std::fprintf(out, "Findings\n");
    for (const Finding& finding : inspection.findings) {
        // Only the lines are filtered; the count below still covers the passes and the information
        // left out here.
        if (quiet && finding.level != Level::Warn && finding.level != Level::Fail) continue;
        // The string from Upper is a temporary that lives until the end of this statement, long
        // enough for fprintf to read it.
        std::fprintf(out, "  %-4s %s, %s: %s [%s]\n", Upper(LevelName(finding.level)).c_str(), finding.check.c_str(),
                     finding.subject.c_str(), finding.reason.c_str(), finding.contract.c_str());
    }
    const FindingCounts counts = CountFindings(inspection.findings);
    std::fprintf(out, "%zu passed, %zu warnings, %zu failed, %zu for information\n", counts.pass, counts.warn,
                 counts.fail, counts.info);
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
