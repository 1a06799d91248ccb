#include "tests/tools/support/tap_document.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

namespace heurap {
namespace tool_test {
namespace {

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

// Reads "ok"/"not ok", an optional number and an optional "- ".
bool ParsePoint(const std::string& line, TapPoint& point) {
    std::size_t at = 0;
    if (StartsWith(line, "ok")) {
        point.ok = true;
        at = 2;
    } else if (StartsWith(line, "not ok")) {
        at = 6;
    } else {
        return false;
    }
    if (at < line.size() && line[at] != ' ') return false;
    while (at < line.size() && line[at] == ' ') ++at;
    std::size_t digits = at;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits > at) {
        point.number = std::stoi(line.substr(at, digits - at));
        at = digits;
    }
    while (at < line.size() && line[at] == ' ') ++at;
    if (StartsWith(line.substr(at), "- ")) at += 2;
    point.description = line.substr(at);
    return true;
}

}  // namespace

int TapDocument::Failed() const {
    int failed = 0;
    for (const TapPoint& point : points) failed += point.ok ? 0 : 1;
    return failed;
}

std::string TapDocument::Malformation() const {
    if (!versioned) return "the first line is not \"TAP version 13\"";
    if (plans != 1) return "there are " + std::to_string(plans) + " plan lines";
    if (plan != static_cast<int>(points.size())) {
        return "the plan says " + std::to_string(plan) + " points, there are " + std::to_string(points.size());
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].number != 0 && points[i].number != static_cast<int>(i + 1)) {
            return "point " + std::to_string(i + 1) + " is numbered " + std::to_string(points[i].number);
        }
        if (!points[i].ok && !points[i].has_yaml) return "\"not ok " + std::to_string(i + 1) + "\" has no YAML block";
    }
    if (!problems.empty()) return problems.front();
    return std::string();
}

TapDocument ParseTap(const std::string& text) {
    TapDocument document;
    std::istringstream stream(text);
    std::string line;
    bool first = true;
    bool in_yaml = false;
    std::string yaml_indent;
    while (std::getline(stream, line)) {
        if (first) {
            document.versioned = line == "TAP version 13";
            first = false;
            continue;
        }
        if (in_yaml) {
            if (line == yaml_indent + "...") {
                in_yaml = false;
                document.points.back().has_yaml = true;
            } else {
                document.points.back().yaml += line + "\n";
            }
            continue;
        }
        if (StartsWith(line, "1..")) {
            ++document.plans;
            document.plan = std::atoi(line.c_str() + 3);
            continue;
        }
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent != std::string::npos && indent > 0 && line.compare(indent, std::string::npos, "---") == 0) {
            if (document.points.empty()) {
                document.problems.push_back("a YAML block before any point");
            } else {
                in_yaml = true;
                yaml_indent = line.substr(0, indent);
            }
            continue;
        }
        TapPoint point;
        if (ParsePoint(line, point)) {
            document.points.push_back(point);
        } else if (!line.empty() && line[0] != '#' && !StartsWith(line, "Bail out!")) {
            document.problems.push_back("a line a harness does not read: \"" + line + "\"");
        }
    }
    if (in_yaml) document.problems.push_back("a YAML block without its closing \"...\"");
    return document;
}

}  // namespace tool_test
}  // namespace heurap
