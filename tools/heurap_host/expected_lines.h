// The trace lines the module must write on the host's tracer along the road,
// byte for byte: every line arrives behind the prefix of the service's tagging
// tracer, "anti_phishing_service" and one TAB.
#pragma once

#include <string>

#include "heurap_host/visible_bytes.h"

namespace heurap {
namespace tool {

// A line expected on the host tracer: its level and its bytes, exactly.
struct ExpectedLine {
    unsigned level = 0;
    std::string text;

    bool Matches(const std::string& line) const { return line == text; }
    // The expectation as the host shows bytes (a TAB reads \t).
    std::string Describe() const { return "\"" + heurap::host::VisibleBytes(text) + "\""; }
};

constexpr const char kServicePrefix[] = "anti_phishing_service\t";
// What the tagging tracer adds to each size the module asks for (the prefix).
constexpr unsigned kPrefixLength = sizeof(kServicePrefix) - 1;
// The one size a trace statement asks for: every line of the module fits in
// the first buffer, so none is enlarged.
constexpr unsigned kFirstBufferSize = 512;

constexpr const char kHttpTag[] = "heurap.fk.http: ";
constexpr const char kMailTag[] = "heurap.fk.mail";

inline ExpectedLine CreatingServiceLine() {
    return {700, std::string(kServicePrefix) + "CreateAntiPhishingService creating anti-phishing service fake instance.."};
}

inline ExpectedLine ServiceCreatedLine() {
    return {600, std::string(kServicePrefix) + "CreateAntiPhishingService anti-phishing service instance created"};
}

// A session operation's line: the prefix, the session's tag, the name, " (fake)".
inline ExpectedLine SessionLine(const char* tag, const char* operation) {
    return {800, std::string(kServicePrefix) + tag + operation + " (fake)"};
}

// The dispatcher's line for a failed argument check of CreateAntiPhishingService
// at `line` of its source: the operation's name, "oru::Exception " and the
// display text of the CheckFailedException (empty description).
inline ExpectedLine ArgumentCheckLine(int line) {
    return {300,
            std::string(kServicePrefix) +
                "CreateAntiPhishingService: oru::Exception CheckFailedException - . At "
                "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl(" +
                std::to_string(line) + ") "};
}

}  // namespace tool
}  // namespace heurap
