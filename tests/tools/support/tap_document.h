// A TAP version 13 stream as a harness reads it: parsed by Perl's
// TAP::Parser (tap_summary.pl), the parser prove and most CI harnesses use,
// into the version, the plan, the test points with their YAML diagnostics,
// the comments and whatever the parser could not read.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace heurap {
namespace tool_test {

struct TapPoint {
    bool ok = false;
    int number = 0;
    std::string description;  // after the number and "- ", as the parser gives it (escapes kept)
    nlohmann::json yaml;      // the YAML block that follows the point, as data; null without one
    bool has_yaml = false;
    std::string yaml_text;  // `yaml` as JSON text, for a quick search

    // A scalar of the YAML block, or "" when it has none of that name.
    std::string Field(const std::string& key) const;
};

struct TapDocument {
    bool versioned = false;  // TAP version 13
    int plan = -1;           // N of the plan "1..N", or -1 without a plan
    std::vector<TapPoint> points;
    std::vector<std::string> comments;
    std::vector<std::string> problems;  // the parser's errors and the lines it did not understand

    int Failed() const;
    // Empty when the stream is well formed: version 13, no parse error, a
    // plan that matches the points, a YAML block after every "not ok".
    std::string Malformation() const;
};

// Parses `text` with TAP::Parser.
TapDocument ParseTap(const std::string& text);

}  // namespace tool_test
}  // namespace heurap
