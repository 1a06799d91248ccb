// The trace lines of a JSON report: every object in it with a "level" and
// "bytes", in document order.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace heurap {
namespace tool_test {

inline void CollectLines(const nlohmann::json& node, std::vector<nlohmann::json>& lines) {
    if (node.is_object() && node.contains("level") && node.contains("bytes")) {
        lines.push_back(node);
        return;
    }
    if (node.is_structured()) {
        for (const auto& child : node) CollectLines(child, lines);
    }
}

inline std::vector<nlohmann::json> TraceLines(const nlohmann::json& node) {
    std::vector<nlohmann::json> lines;
    CollectLines(node, lines);
    return lines;
}

// The bytes of every trace line in `node`.
inline std::vector<std::string> TraceBytes(const nlohmann::json& node) {
    std::vector<std::string> bytes;
    for (const nlohmann::json& line : TraceLines(node)) {
        if (line["bytes"].is_string()) bytes.push_back(line["bytes"].get<std::string>());
    }
    return bytes;
}

}  // namespace tool_test
}  // namespace heurap
