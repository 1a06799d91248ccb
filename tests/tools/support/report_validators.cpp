// Validating reports with jsonschema and xmllint.
#include "tests/tools/support/report_validators.h"

#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

std::string Verdict(const ToolRun& run) {
    if (run.status == 0) return "";
    return run.out + run.err + (run.out.empty() && run.err.empty() ? "the validator failed" : "");
}

std::string ValidateJson(const std::string& text, const std::string& schema, bool lines) {
    const ScratchDir dir;
    std::vector<std::string> arguments{HEURAP_VALIDATE_JSON, schema, dir.Write("report.json", text)};
    if (lines) arguments.push_back("--lines");
    return Verdict(RunProgram("/usr/bin/python3", arguments));
}

}  // namespace

const char* ReportSchema() { return HEURAP_REPORT_SCHEMA; }

std::string JsonViolations(const std::string& document, const std::string& schema) {
    return ValidateJson(document, schema, false);
}

std::string JsonLinesViolations(const std::string& stream, const std::string& schema) {
    return ValidateJson(stream, schema, true);
}

std::string JunitViolations(const std::string& xml) {
    const ScratchDir dir;
    return Verdict(
        RunProgram("/usr/bin/xmllint", {"--noout", "--schema", HEURAP_JUNIT_XSD, dir.Write("report.xml", xml)}));
}

}  // namespace tool_test
}  // namespace heurap
