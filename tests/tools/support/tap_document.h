// A TAP version 13 stream as a harness reads it: the version line, the plan,
// the test points and the YAML block that follows a point.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace tool_test {

struct TapPoint {
    bool ok = false;
    int number = 0;           // 0 when the point gives none
    std::string description;  // after the number and an optional "- "
    std::string yaml;         // the lines between "---" and "...", when a block follows
    bool has_yaml = false;
};

struct TapDocument {
    bool versioned = false;  // the first line is "TAP version 13"
    int plan = -1;           // N of the plan "1..N", or -1 without a plan
    int plans = 0;           // how many plan lines there are (one is right)
    std::vector<TapPoint> points;
    std::vector<std::string> problems;  // lines a harness would not understand, and the like

    int Failed() const;
    // Empty when the stream is well formed: versioned, one plan that matches
    // the points, numbers 1..N in order, a YAML block after every "not ok".
    std::string Malformation() const;
};

TapDocument ParseTap(const std::string& text);

}  // namespace tool_test
}  // namespace heurap
