// The trace lines the module must write on the host's tracer along the road,
// byte for byte, written down once from the module's published texts (never
// taken from its code, so that a wrong text in the module shows). Every line
// arrives behind the prefix of the service's tagging tracer,
// "anti_phishing_service" and one TAB.
//
// The road driver compares with a GoldenLines value; ModuleGoldenLines() is
// the module's set. A test that changes one text sees the driver catch it.
#pragma once

#include <string>
#include <vector>

namespace heurap {
namespace host {

// A line expected on the host tracer: its level and its bytes, exactly.
struct ExpectedLine {
    unsigned level = 0;
    std::string text;

    bool Matches(const std::string& line) const { return line == text; }
    // The expectation as the host shows bytes (a TAB reads \t).
    std::string Describe() const;
};

struct GoldenLines {
    // What the tagging tracer puts before every line.
    std::string prefix = std::string("anti_phishing_service") + '\t';
    // The one size a trace statement asks for before the prefix: every line
    // of the module fits in the first buffer, so none is enlarged.
    unsigned first_buffer_size = 512;

    std::string creating_service = "CreateAntiPhishingService creating anti-phishing service fake instance..";
    std::string service_created = "CreateAntiPhishingService anti-phishing service instance created";
    std::string http_tag = "heurap.fk.http: ";
    std::string mail_tag = "heurap.fk.mail";
    std::string session_suffix = " (fake)";
    // The operations of each session along the road, in the road's order.
    std::vector<std::string> http_operations = {"AppendHtml", "GetVerdict", "GetHeuristicVerdictInfo"};
    std::vector<std::string> mail_operations = {
        "AddText",         "AddImage",          "AddAttachment", "AddUrl",
        "SetObjectOrigin", "SetMessageSubject", "GetVerdict",    "GetHeuristicVerdictInfo"};
    // The dispatcher's line for a failed argument check of
    // CreateAntiPhishingService: this text, the line number of the check, ") ".
    std::string argument_check =
        "CreateAntiPhishingService: oru::Exception CheckFailedException - . At "
        "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl(";

    // The size every message asks the host for: the first buffer and the prefix.
    unsigned RequestedSize() const { return first_buffer_size + static_cast<unsigned>(prefix.size()); }

    ExpectedLine CreatingService() const { return {700, prefix + creating_service}; }
    ExpectedLine ServiceCreated() const { return {600, prefix + service_created}; }
    // A session operation's line: the prefix, the session's tag, the name, the suffix.
    ExpectedLine SessionLine(const std::string& tag, const std::string& operation) const {
        return {800, prefix + tag + operation + session_suffix};
    }
    ExpectedLine ArgumentCheck(int line) const { return {300, prefix + argument_check + std::to_string(line) + ") "}; }
    // Every line of a completed road, prefix included, in order.
    std::vector<ExpectedLine> RoadLines() const;
};

// The module's lines.
const GoldenLines& ModuleGoldenLines();

}  // namespace host
}  // namespace heurap
