// The JSON document of --inspect.
#include "tools/cli/inspect/inspection_json.h"

#include "heurap_host/result_text.h"
#include "tools/cli/inspect/finding_counts.h"
#include "tools/cli/inspect/probed_interfaces.h"

namespace heurap {
namespace tool {
namespace inspect {
namespace {

// Builds the JSON document from a finished inspection. InspectionJson assembles the top level and
// leaves the file's part to FileJson and each probed id to Interface. What is absent is written as
// null instead of being left out, so the keys stay the same from one module to the next. The
// summary and the outcome both come from one CountFindings result and so cannot contradict each
// other.
nlohmann::json FileJson(const ModuleFile& file) {
    nlohmann::json undefined = nlohmann::json::array();
    for (const NeededSymbols& group : file.undefined) {
        // ReadSymbols files symbols without a version requirement under an empty library name;
        // here that becomes null.
        undefined.push_back(
            {{"library", group.library.empty() ? nlohmann::json(nullptr) : nlohmann::json(group.library)},
             {"symbols", group.symbols}});
    }
    // Null means no PT_TLS segment, which differs from a segment of size 0.
    nlohmann::json tls = nullptr;
    if (file.thread_local_storage) tls = {{"size", file.tls_size}, {"symbols", file.tls_symbols}};
    return {{"class", ClassName(file.elf_class)},
            {"machine", MachineName(file.machine)},
            {"shared_object", file.shared_object},
            {"exports", file.exports},
            {"undefined", undefined},
            {"needed", file.needed},
            {"rpath", file.rpath},
            {"runpath", file.runpath},
            {"executable_stack", file.executable_stack},
            {"text_relocations", file.text_relocations},
            {"initialisers", file.initialisers},
            {"init_function", file.init_function},
            {"thread_local_storage", tls}};
}

nlohmann::json Interface(unsigned id) {
    // The name is empty for an id the table lacks, such as one given with --interface, and the
    // document then shows null.
    const std::string name = InterfaceName(id);
    return {{"id", host::HexWord(id)}, {"name", name.empty() ? nlohmann::json(nullptr) : nlohmann::json(name)}};
}

}  // namespace

nlohmann::json InspectionJson(const Inspection& inspection) {
    nlohmann::json given = nlohmann::json::array();
    // Lists just the ids of the settings, not the known ones that are probed besides them.
    for (const unsigned id : inspection.settings.interfaces) given.push_back(host::HexWord(id));
    nlohmann::json objects = nlohmann::json::array();
    for (const ObjectReport& object : inspection.objects) {
        // Started as an explicit array because a default json value is null: an object that
        // answers to no interface must give [].
        nlohmann::json interfaces = nlohmann::json::array();
        for (const unsigned id : object.interfaces) interfaces.push_back(Interface(id));
        objects.push_back({{"name", object.name}, {"made_by", object.made_by}, {"interfaces", interfaces}});
    }
    nlohmann::json findings = nlohmann::json::array();
    for (const Finding& finding : inspection.findings) {
        findings.push_back({{"level", LevelName(finding.level)},
                            {"check", finding.check},
                            {"subject", finding.subject},
                            {"reason", finding.reason},
                            {"contract", finding.contract}});
    }
    // Only failures decide the outcome: three warnings and no failure still give "passed", in line
    // with exit status 0.
    const FindingCounts counts = CountFindings(inspection.findings);
    return {{"module", inspection.settings.module_path},
            {"class", host::HexWord(inspection.settings.class_id)},
            {"interfaces", given},
            {"file", inspection.file_read ? FileJson(inspection.file) : nlohmann::json(nullptr)},
            {"probed", inspection.probed},
            {"objects", objects},
            {"findings", findings},
            {"summary", {{"pass", counts.pass}, {"warn", counts.warn}, {"fail", counts.fail}, {"info", counts.info}}},
            {"outcome", counts.fail == 0 ? "passed" : "failed"}};
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
