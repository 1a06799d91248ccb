// The machine-readable reports checked by the programs their readers use:
// a JSON document or a JSON Lines stream against the installed report
// schema with python3-jsonschema (validate_json.py), a JUnit report with
// xmllint --schema against junit.xsd. Each returns "" when the report is
// valid, else the validator's lines.
#pragma once

#include <string>

namespace heurap {
namespace tool_test {

// The report schema of the source tree (the file the package installs).
const char* ReportSchema();

std::string JsonViolations(const std::string& document, const std::string& schema = ReportSchema());
std::string JsonLinesViolations(const std::string& stream, const std::string& schema = ReportSchema());
std::string JunitViolations(const std::string& xml);

}  // namespace tool_test
}  // namespace heurap
