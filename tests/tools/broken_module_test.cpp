// The host finds each way a module can break at run time - a crash or a hang
// in a session call, a reference kept to the end, a wrong line, a write past
// a trace buffer - exits 1, names the step, and still gives the report of
// every step before it whole, in text, TAP, JSON, JSON Lines and JUnit alike
// (and without the child process where a debugger would be used); each
// machine-readable report passes its readers' validators, and TAP names the
// one fault in one "not ok"; on a terminal the failure shows once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/support/json_lines.h"
#include "tests/tools/support/report_validators.h"
#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tap_document.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

// Lines the report shows (visible form) before any of the faults strikes.
constexpr char kServiceCreatedShown[] =
    "\"anti_phishing_service\\tCreateAntiPhishingService anti-phishing service instance created\"";
constexpr char kServiceCreatedBytes[] =
    "anti_phishing_service\tCreateAntiPhishingService anti-phishing service instance created";
// The first line after AppendHtml: a road that stopped there never shows it.
constexpr char kAfterAppendHtml[] = "heurap.fk.http: GetVerdict (fake)";
// The last line of the road, shown when the fault is found only at the end.
constexpr char kLastLine[] = "heurap.fk.mailGetHeuristicVerdictInfo (fake)";

// A hang is reported after this long; short, so the suite stays quick.
const std::string kTimeout = UnderSanitizer() ? "3" : "1";

struct BrokenCase {
    const char* fault;
    std::vector<std::string> arguments;  // after --module and --check
    const char* step;                    // what the failure line and the outcome name as the step, or null
    const char* step_id;                 // the qualified id of the step the fault is first seen in
    const char* reason;                  // what else the failure line says, or null
    const char* status;                  // the JSON outcome's status
    int signal;                          // the JSON outcome's signal, or 0
    const char* shown;                   // a line the text report shows, as shown
    const char* never_shown;             // a line of a later step, or null
    bool no_fork;                        // also checked with --no-fork
};

// gtest names a case by its fault.
void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.fault; }

const BrokenCase kCases[] = {
    {"crash_in_session",
     {},
     "AppendHtml",
     "http_session.AppendHtml",
     "signal 11 (a crash) during: http_session.AppendHtml",
     "crashed",
     11,
     kServiceCreatedShown,
     kAfterAppendHtml,
     false},
    {"hang_in_session",
     {"--timeout", kTimeout},
     "AppendHtml",
     "http_session.AppendHtml",
     nullptr,
     "hung",
     0,
     kServiceCreatedShown,
     kAfterAppendHtml,
     false},
    {"keeps_reference", {}, nullptr, "service_factory.Release", "tracer refs", "failed", 0, kLastLine, nullptr, true},
    {"wrong_line",
     {},
     "AppendHtml",
     "http_session.AppendHtml",
     "heurap.fk.http: AppendHtml (fake)",
     "failed",
     0,
     kServiceCreatedShown,
     nullptr,
     true},
    {"overruns_buffer",
     {},
     "AppendHtml",
     "http_session.AppendHtml",
     nullptr,
     "failed",
     0,
     kServiceCreatedShown,
     nullptr,
     false},
};

std::string Describe(const BrokenCase& c, bool no_fork) { return std::string(c.fault) + (no_fork ? " --no-fork" : ""); }

std::vector<std::string> Arguments(const BrokenCase& c, bool no_fork, const char* format) {
    std::vector<std::string> arguments{"--check"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    if (no_fork) arguments.push_back("--no-fork");
    if (format != nullptr) arguments.insert(arguments.end(), {"--format", format});
    return arguments;
}

class BrokenModuleTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModuleTest, TextNamesTheStepAfterACompleteReport) {
    const BrokenCase& c = GetParam();
    for (bool no_fork : {false, true}) {
        if (no_fork && !c.no_fork) continue;
        const std::string what = Describe(c, no_fork);
        const ToolRun run = RunToolOn(BrokenModule(c.fault), Arguments(c, no_fork, nullptr));
        ASSERT_FALSE(run.killed_by_watchdog) << what;
        EXPECT_EQ(run.status, 1) << what << "\n" << run.err;
        const std::vector<std::string> errors = run.ErrorLines();
        ASSERT_EQ(errors.size(), 1u) << what << ": one failure line\n" << run.err;
        if (c.step != nullptr) {
            EXPECT_NE(errors[0].find(c.step), std::string::npos) << what << ": " << errors[0];
        }
        if (c.reason != nullptr) {
            EXPECT_NE(errors[0].find(c.reason), std::string::npos) << what << ": " << errors[0];
        }
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << what << ": the report before the failure\n" << run.out;
        if (c.never_shown != nullptr) {
            EXPECT_EQ(run.out.find(c.never_shown), std::string::npos) << what << ": a step after the failure\n"
                                                                      << run.out;
        }
        // On a terminal, where standard output and error meet, the failure
        // shows once, also with --quiet.
        for (const char* quiet : {"", "--quiet"}) {
            std::vector<std::string> arguments = Arguments(c, no_fork, nullptr);
            if (*quiet != '\0') arguments.push_back(quiet);
            ToolRunOptions on_terminal;
            on_terminal.terminal = true;
            const ToolRun shown = RunToolOn(BrokenModule(c.fault), arguments, on_terminal);
            EXPECT_EQ(shown.status, 1) << what << " " << quiet;
            EXPECT_EQ(CountOf(shown.out, errors[0]), 1) << what << " " << quiet << ": the failure shows once\n"
                                                        << shown.out;
        }
    }
}

// Whether a point's name holds a path of this machine.
bool HoldsMachinePath(const std::string& name) {
    const std::string module_dir = BrokenModule("x").substr(0, BrokenModule("x").rfind('/'));
    return name.find(HEURAP_SOURCE_DIR) != std::string::npos || name.find(module_dir) != std::string::npos ||
           name.find("file:") != std::string::npos;
}

TEST_P(BrokenModuleTest, TapNamesTheOneFaultInOneNotOk) {
    const BrokenCase& c = GetParam();
    for (bool no_fork : {false, true}) {
        if (no_fork && !c.no_fork) continue;
        const std::string what = Describe(c, no_fork);
        const ToolRun run = RunToolOn(BrokenModule(c.fault), Arguments(c, no_fork, "tap"));
        ASSERT_FALSE(run.killed_by_watchdog) << what;
        EXPECT_EQ(run.status, 1) << what << "\n" << run.err;
        const TapDocument tap = ParseTap(run.out);
        EXPECT_EQ(tap.Malformation(), "") << what << "\n" << run.out;
        ASSERT_EQ(tap.Failed(), 1) << what << ": one fault, one \"not ok\"\n" << run.out;
        std::size_t failure = 0;
        while (tap.points[failure].ok) ++failure;
        EXPECT_GE(failure, 3u) << what << ": the checks before the failure pass\n" << run.out;
        const TapPoint& point = tap.points[failure];
        EXPECT_NE(point.Field("got"), "") << what << "\n" << run.out;
        EXPECT_NE(point.Field("expected"), "") << what << "\n" << run.out;
        EXPECT_EQ(point.Field("step"), c.step_id) << what << "\n" << run.out;
        if (c.step != nullptr) {
            EXPECT_EQ(point.Field("call"), c.step) << what << "\n" << run.out;
        }
        for (const TapPoint& any : tap.points) {
            EXPECT_FALSE(HoldsMachinePath(any.description)) << what << ": " << any.description;
        }
    }
}

TEST_P(BrokenModuleTest, JsonIsOneDocumentWithTheOutcome) {
    const BrokenCase& c = GetParam();
    for (bool no_fork : {false, true}) {
        if (no_fork && !c.no_fork) continue;
        const std::string what = Describe(c, no_fork);
        const ToolRun run = RunToolOn(BrokenModule(c.fault), Arguments(c, no_fork, "json"));
        ASSERT_FALSE(run.killed_by_watchdog) << what;
        EXPECT_EQ(run.status, 1) << what << "\n" << run.err;
        EXPECT_EQ(JsonViolations(run.out), "") << what;
        nlohmann::json document;
        ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << what << ": one JSON document\n" << run.out;
        EXPECT_TRUE(document["timing"].is_array()) << what << ": jq '.timing[]' works";
        ASSERT_TRUE(document.is_object()) << what;
        for (const char* key : {"module", "options", "steps", "outcome"}) {
            EXPECT_TRUE(document.contains(key)) << what << ": no \"" << key << "\"";
        }
        ASSERT_TRUE(document["steps"].is_array()) << what;
        ASSERT_TRUE(document["outcome"].is_object()) << what;
        const nlohmann::json& outcome = document["outcome"];
        EXPECT_EQ(outcome.value("status", ""), c.status) << what << "\n" << outcome.dump();
        if (c.step != nullptr) {
            ASSERT_TRUE(outcome.contains("step") && outcome["step"].is_string()) << what << "\n" << outcome.dump();
            EXPECT_NE(outcome["step"].get<std::string>().find(c.step), std::string::npos) << what << "\n"
                                                                                          << outcome.dump();
        }
        if (c.signal != 0) {
            EXPECT_EQ(outcome.value("signal", 0), c.signal) << what << "\n" << outcome.dump();
        }
        // The steps before the failure are there whole, lines and all.
        const std::vector<std::string> bytes = TraceBytes(document["steps"]);
        EXPECT_NE(std::find(bytes.begin(), bytes.end(), kServiceCreatedBytes), bytes.end())
            << what << "\n"
            << document["steps"].dump(1);
        if (c.never_shown != nullptr) {
            for (const std::string& line : bytes) EXPECT_EQ(line.find(c.never_shown), std::string::npos) << what;
        }
    }
}

// One run writes every format at once (--report), each file complete
// however the run ended: JSON Lines valid line by line and ending with the
// outcome, JUnit valid and showing the failing step as a failed test case.
TEST_P(BrokenModuleTest, ReportFilesAreCompleteAndValid) {
    const BrokenCase& c = GetParam();
    const ScratchDir dir;
    std::vector<std::string> arguments = Arguments(c, false, "tap");
    for (const char* format : {"json", "jsonl", "junit", "text"}) {
        arguments.push_back("--report");
        arguments.push_back(std::string(format) + ":" + dir.PathOf(std::string("report.") + format));
    }
    const ToolRun run = RunToolOn(BrokenModule(c.fault), arguments);
    ASSERT_FALSE(run.killed_by_watchdog) << c.fault;
    EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.err;
    EXPECT_EQ(run.ErrorLines().size(), 1u) << c.fault << ": one failure line for every report\n" << run.err;
    EXPECT_EQ(ParseTap(run.out).Failed(), 1) << c.fault << ": standard output keeps its own format\n" << run.out;

    EXPECT_EQ(JsonViolations(ScratchDir::Read(dir.PathOf("report.json"))), "") << c.fault;
    const std::string lines = ScratchDir::Read(dir.PathOf("report.jsonl"));
    EXPECT_EQ(JsonLinesViolations(lines), "") << c.fault;
    const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    const nlohmann::json outcome = nlohmann::json::parse(last);
    EXPECT_EQ(outcome.value("type", ""), "outcome") << last;
    EXPECT_EQ(outcome["outcome"].value("status", ""), c.status) << last;

    const std::string junit = ScratchDir::Read(dir.PathOf("report.junit"));
    EXPECT_EQ(JunitViolations(junit), "") << c.fault << "\n" << junit;
    const std::string element = std::string(c.signal != 0 || std::string(c.status) == "hung" ? "<error" : "<failure");
    const std::size_t problem = junit.find(element);
    ASSERT_NE(problem, std::string::npos) << c.fault << "\n" << junit;
    const std::size_t test_case = junit.rfind("<testcase name=\"", problem);
    ASSERT_NE(test_case, std::string::npos) << junit;
    EXPECT_EQ(junit.compare(test_case + 16, std::string(c.step_id).size(), c.step_id), 0)
        << c.fault << ": the failing step's test case\n"
        << junit.substr(test_case, 200);

    EXPECT_NE(ScratchDir::Read(dir.PathOf("report.text")).find(c.shown), std::string::npos) << c.fault;
}

// A wrong line written on every thread but the first is one fault: one
// "not ok" in TAP, and in JUnit a failed test case in each thread's suite.
TEST(BrokenModuleThreads, AFaultOnEveryThreadIsOneNotOkAndAFailurePerThread) {
    const std::string module = BrokenModule("wrong_line_on_a_thread");
    const ToolRun tap_run = RunToolOn(module, {"--threads", "2", "--check", "--format", "tap"});
    EXPECT_EQ(tap_run.status, 1) << tap_run.err;
    const TapDocument tap = ParseTap(tap_run.out);
    EXPECT_EQ(tap.Malformation(), "") << tap_run.out;
    ASSERT_EQ(tap.Failed(), 1) << tap_run.out;
    for (const TapPoint& point : tap.points) {
        if (!point.ok) {
            EXPECT_EQ(point.Field("step"), "http_session.AppendHtml") << tap_run.out;
        }
    }
    const ToolRun junit = RunToolOn(module, {"--threads", "2", "--check", "--format", "junit"});
    EXPECT_EQ(JunitViolations(junit.out), "") << junit.out;
    EXPECT_EQ(CountOf(junit.out, "<failure "), 2) << junit.out;
    for (const char* suite : {"<testsuite name=\"thread 1, road 1\" tests=\"1\" failures=\"1\"",
                              "<testsuite name=\"thread 2, road 1\" tests=\"1\" failures=\"1\""}) {
        EXPECT_NE(junit.out.find(suite), std::string::npos) << suite << "\n" << junit.out;
    }
    const ToolRun json = RunToolOn(module, {"--threads", "2", "--check", "--format", "json"});
    EXPECT_EQ(JsonViolations(json.out), "");
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenModuleTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BrokenCase>& info) {
                             return std::string(info.param.fault);
                         });

}  // namespace
}  // namespace tool_test
}  // namespace heurap
