// The trace lines the module must write on the host's tracer along the road,
// byte for byte: every line arrives behind the prefix of the service's tagging
// tracer, "anti_phishing_service" and one TAB.
#pragma once

#include <string>

namespace heurap {
namespace tool {

// A line expected on the host tracer: `text` exactly, or (when `suffix` is
// set) a line that begins with `text` and ends with `suffix`.
struct ExpectedLine {
    unsigned level = 0;
    std::string text;
    std::string suffix;
    bool prefix_match = false;

    bool Matches(const std::string& line) const {
        if (!prefix_match) return line == text;
        return line.size() >= text.size() + suffix.size() && line.compare(0, text.size(), text) == 0 &&
               line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0;
    }
    std::string Describe() const { return prefix_match ? "\"" + text + "...\" ending \"" + suffix + "\"" : "\"" + text + "\""; }
};

constexpr const char kServicePrefix[] = "anti_phishing_service\t";
// What the tagging tracer adds to each size the module asks for (the prefix).
constexpr unsigned kPrefixLength = sizeof(kServicePrefix) - 1;
// The first size a trace statement asks for.
constexpr unsigned kFirstBufferSize = 512;

constexpr const char kHttpTag[] = "heurap.fk.http: ";
constexpr const char kMailTag[] = "heurap.fk.mail";

inline ExpectedLine CreatingServiceLine() {
    return {700, std::string(kServicePrefix) + "CreateAntiPhishingService creating anti-phishing service fake instance..", "", false};
}

inline ExpectedLine ServiceCreatedLine() {
    return {600, std::string(kServicePrefix) + "CreateAntiPhishingService anti-phishing service instance created", "", false};
}

// A session operation's line: the prefix, the session's tag, the name, " (fake)".
inline ExpectedLine SessionLine(const char* tag, const char* operation) {
    return {800, std::string(kServicePrefix) + tag + operation + " (fake)", "", false};
}

// The dispatcher's line for a failed argument check of CreateAntiPhishingService
// at `line` of its source.
inline ExpectedLine ArgumentCheckLine(int line) {
    return {300, std::string(kServicePrefix) + "CreateAntiPhishingService: oru::Exception ",
            "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl(" +
                std::to_string(line) + ") ",
            true};
}

}  // namespace tool
}  // namespace heurap
