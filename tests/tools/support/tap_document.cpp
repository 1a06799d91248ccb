// The TAP stream as TAP::Parser reads it.
#include "tests/tools/support/tap_document.h"

#include <stdexcept>

#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {

// Turns a TAP stream into a TapDocument that tests can query. ParseTap saves the text in a scratch
// folder, runs the Perl summary script on it and copies the resulting JSON into the points, the
// comments and the problems. Malformation then names the first rule the stream breaks, checking
// version, problems, plan and YAML blocks in that order. Field gives "" for a value that is not a
// string, as well as for a missing one.
std::string TapPoint::Field(const std::string& key) const {
    if (!yaml.is_object() || !yaml.contains(key) || !yaml[key].is_string()) return "";
    return yaml[key].get<std::string>();
}

int TapDocument::Failed() const {
    int failed = 0;
    for (const TapPoint& point : points) failed += point.ok ? 0 : 1;
    return failed;
}

std::string TapDocument::Malformation() const {
    if (!versioned) return "the stream is not TAP version 13";
    if (!problems.empty()) return problems.front();
    // A missing plan is held as -1, which no number of points equals, so it is reported here too.
    if (plan != static_cast<int>(points.size())) {
        return "the plan says " + std::to_string(plan) + " points, there are " + std::to_string(points.size());
    }
    for (const TapPoint& point : points) {
        if (!point.ok && !point.has_yaml) return "\"not ok " + std::to_string(point.number) + "\" has no YAML block";
    }
    return std::string();
}

TapDocument ParseTap(const std::string& text) {
    // The folder lives until the function returns, so the report is still there while Perl reads
    // it.
    const ScratchDir dir;
    const ToolRun run = RunProgram("/usr/bin/perl", {HEURAP_TAP_SUMMARY, dir.Write("report.tap", text)});
    if (run.status != 0) throw std::runtime_error("tap_summary.pl failed: " + run.err);
    const nlohmann::json summary = nlohmann::json::parse(run.out);
    TapDocument document;
    document.versioned = summary.at("version") == 13;
    document.plan = summary.at("tests_planned").is_number() ? summary.at("tests_planned").get<int>() : -1;
    for (const auto& point : summary.at("points")) {
        TapPoint read;
        read.ok = point.at("ok").get<bool>();
        read.number = point.at("number").get<int>();
        read.description = point.at("description").get<std::string>();
        // Only a leading "- " is cut: "- a - b" becomes "a - b".
        if (read.description.rfind("- ", 0) == 0) read.description.erase(0, 2);
        if (point.contains("yaml")) {
            read.yaml = point.at("yaml");
            read.has_yaml = true;
            read.yaml_text = read.yaml.dump();
        }
        document.points.push_back(read);
    }
    for (const auto& comment : summary.at("comments")) document.comments.push_back(comment.get<std::string>());
    for (const auto& error : summary.at("parse_errors")) document.problems.push_back(error.get<std::string>());
    for (const auto& line : summary.at("unknown")) {
        document.problems.push_back("a line a harness does not read: \"" + line.get<std::string>() + "\"");
    }
    return document;
}

}  // namespace tool_test
}  // namespace heurap
