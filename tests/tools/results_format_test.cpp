// On the module of this build the machine-readable results are what a
// harness or a script can rely on: TAP that TAP::Parser accepts with every
// point ok, one JSON document valid against the report schema with every
// step, its results and its lines' exact bytes, JSON Lines valid line by line
// and in step with the document, JUnit valid against the CI servers' shape,
// every format of one run at once, and a trace file that holds exactly the
// accepted lines, raw, in order. A report that cannot be written is the
// tool's failure: one line, exit status 3.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <sstream>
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

// Here \t is a real TAB byte, as the raw and JSON forms carry it, unlike the backslash and t of
// the readable report.
constexpr char kFirstLine[] =
    "anti_phishing_service\tCreateAntiPhishingService creating anti-phishing service fake instance..";
constexpr char kLastLine[] = "anti_phishing_service\theurap.fk.mailGetHeuristicVerdictInfo (fake)";
// The lines of the road at the default level: two of the service, three of
// the HTTP session, eight of the mail session.
constexpr std::size_t kRoadLines = 13;

// Splits at line feeds and drops them. "a\nb\n" and "a\nb" both give two lines, so a test that
// cares about the final newline has to check it separately.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(ResultsFormatTest, TapPassesEveryPointOnTheBuiltModule) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--check", "--format", "tap"}, {"--check", "--misuse", "--format", "tap"}}) {
        const ToolRun run = RunToolOn(RealModule(), arguments);
        EXPECT_EQ(run.status, 0) << arguments[1] << "\n" << run.err;
        // The text is parsed before any point is judged: an empty Malformation() means a
        // well-formed document, and only then do the counts below mean anything.
        const TapDocument tap = ParseTap(run.out);
        EXPECT_EQ(tap.Malformation(), "") << run.out;
        // The lower bound keeps a report with few or no points from passing merely because none of
        // them failed.
        EXPECT_GT(tap.points.size(), 10u) << "a point per step and per check\n" << run.out;
        EXPECT_EQ(tap.Failed(), 0) << run.out;
    }
}

TEST(ResultsFormatTest, JsonHoldsEveryStepAndTheExactBytes) {
    const ToolRun run = RunToolOn(RealModule(), {"--check", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JsonViolations(run.out), "");
    nlohmann::json document;
    ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << "one document, nothing around it\n" << run.out;
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document["schema_version"], 1);
    EXPECT_EQ(document["tool"]["version"], HEURAP_PROJECT_VERSION);
    EXPECT_EQ(document["kind"], "road");
    EXPECT_NE(document["module"].dump().find(RealModule()), std::string::npos) << document["module"].dump();
    EXPECT_EQ(document["outcome"].value("status", ""), "passed") << document["outcome"].dump();
    ASSERT_TRUE(document["steps"].is_array());
    int results = 0;
    for (const nlohmann::json& step : document["steps"]) results += static_cast<int>(step["calls"].size());
    EXPECT_GT(results, 20);
    EXPECT_FALSE(document["checks"].empty());
    for (const nlohmann::json& check : document["checks"]) EXPECT_TRUE(check["held"].get<bool>()) << check.dump();
    const std::vector<nlohmann::json> lines = TraceLines(document["steps"]);
    ASSERT_EQ(lines.size(), kRoadLines) << document["steps"].dump(1);
    for (const nlohmann::json& line : lines) {
        EXPECT_EQ(line["sizes"][0], 534) << line.dump();
        EXPECT_FALSE(line.contains("bytes_hex")) << "the module's lines are UTF-8: " << line.dump();
    }
    EXPECT_EQ(lines.front()["level"], 700);
    EXPECT_EQ(lines.front()["bytes"], kFirstLine) << "a TAB is a TAB in the string";
    EXPECT_EQ(lines.back()["level"], 800);
    EXPECT_EQ(lines.back()["bytes"], kLastLine);
    // The records, the counts and the live-object answers as data.
    bool flag_set = false;
    int counts = 0;
    int answers = 0;
    nlohmann::json last_answer;
    for (const nlohmann::json& step : document["steps"]) {
        for (const nlohmann::json& record : step["records"]) {
            if (record["record"] == "HeuristicVerdictInfo" && record["when"] == "after") {
                flag_set = record["bytes_hex"].get<std::string>().rfind("01", 0) == 0;
            }
        }
        counts += step["counts"].is_object() ? 1 : 0;
        answers += static_cast<int>(step["live_objects"].size());
        if (!step["live_objects"].empty()) last_answer = step["live_objects"].back();
    }
    EXPECT_TRUE(flag_set) << "the record after GetHeuristicVerdictInfo starts with its flag";
    EXPECT_GT(counts, 5);
    EXPECT_GT(answers, 5);
    EXPECT_EQ(last_answer, nlohmann::json({{"result", 0}, {"live", false}})) << "after every release";
}

// Each kind of document the tool writes passes the schema and has its own
// shape: a sweep its points and no steps, a threads run its steps.
TEST(ResultsFormatTest, EveryKindOfDocumentPassesTheSchema) {
    struct Case {
        std::vector<std::string> arguments;
        const char* kind;
    };
    const Case cases[] = {
        {{"--fail-alloc", "1"}, "road"},
        {{"--repeat", "2", "--misuse", "--level", "700"}, "road"},
        {{"--threads", "2", "--repeat", "2", "--check"}, "threads"},
        {{"--sweep", "lookup"}, "sweep"},
    };
    for (const Case& c : cases) {
        for (const char* format : {"json", "jsonl"}) {
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), {"--format", format});
            const ToolRun run = RunToolOn(RealModule(), arguments);
            const std::string what = arguments.front() + " " + format;
            EXPECT_EQ(run.status, 0) << what << "\n" << run.err;
            if (std::string(format) == "jsonl") {
                EXPECT_EQ(JsonLinesViolations(run.out), "") << what;
                continue;
            }
            EXPECT_EQ(JsonViolations(run.out), "") << what;
            const nlohmann::json document = nlohmann::json::parse(run.out);
            EXPECT_EQ(document["kind"], c.kind) << what;
            EXPECT_EQ(document.contains("points"), std::string(c.kind) == "sweep") << what;
            EXPECT_EQ(document.contains("steps"), std::string(c.kind) != "sweep") << what;
            if (std::string(c.kind) == "sweep") {
                EXPECT_TRUE(document["options"]["check"].get<bool>()) << "a sweep's points are checked";
                EXPECT_EQ(document["outcome"]["passed"], document["points"].size()) << what;
            }
        }
    }
}

// The stream says as it goes what the document says at the end: the same
// steps and lines, one line per event, the outcome last.
TEST(ResultsFormatTest, JsonLinesStreamTheDocumentsEvents) {
    const ToolRun stream = RunToolOn(RealModule(), {"--check", "--format", "jsonl"});
    EXPECT_EQ(stream.status, 0) << stream.err;
    const ToolRun whole = RunToolOn(RealModule(), {"--check", "--format", "json"});
    const nlohmann::json document = nlohmann::json::parse(whole.out);
    std::vector<std::string> step_ids;
    std::vector<std::string> lines;
    std::string first_type;
    std::string last_type;
    for (const std::string& text : Lines(stream.out)) {
        const nlohmann::json line = nlohmann::json::parse(text);
        EXPECT_EQ(line["schema_version"], 1) << text;
        if (first_type.empty()) first_type = line["type"];
        last_type = line["type"];
        if (line["type"] == "step") step_ids.push_back(line["id"]);
        if (line["type"] == "line") lines.push_back(line["bytes"]);
    }
    EXPECT_EQ(first_type, "start");
    EXPECT_EQ(last_type, "outcome");
    std::vector<std::string> document_ids;
    for (const nlohmann::json& step : document["steps"]) document_ids.push_back(step["id"]);
    EXPECT_EQ(step_ids, document_ids);
    EXPECT_EQ(lines, TraceBytes(document["steps"]));
}

TEST(ResultsFormatTest, JunitOfAPassingRunHasATestCasePerStep) {
    const ToolRun run = RunToolOn(RealModule(), {"--check", "--format", "junit"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(JunitViolations(run.out), "") << run.out;
    EXPECT_EQ(CountOf(run.out, "<testsuite "), 1);
    EXPECT_GT(CountOf(run.out, "<testcase "), 20);
    EXPECT_EQ(CountOf(run.out, "<failure"), 0);
    EXPECT_NE(run.out.find("<testcase name=\"http_session.AppendHtml"), std::string::npos);
    // A suite per road and thread, and per point of a sweep.
    const ToolRun threads = RunToolOn(RealModule(), {"--threads", "2", "--format", "junit"});
    EXPECT_EQ(JunitViolations(threads.out), "") << threads.out;
    const ToolRun sweep = RunToolOn(RealModule(), {"--sweep", "lookup", "--format", "junit"});
    EXPECT_EQ(JunitViolations(sweep.out), "") << sweep.out;
    EXPECT_GT(CountOf(sweep.out, "<testsuite name=\"lookup "), 3) << sweep.out;
}

// A report that cannot be written is the tool's own failure, named in one
// line; a reader of standard output that left on purpose is not, and the
// report files are still written whole.
TEST(ResultsFormatTest, AReportThatCannotBeWrittenIsTheToolsFailure) {
    const ScratchDir dir;
    ToolRunOptions to_full_disk;
    to_full_disk.output_file = "/dev/full";
    const ToolRun full = RunToolOn(RealModule(), {"--format", "json"}, to_full_disk);
    EXPECT_EQ(full.status, 3) << full.err;
    ASSERT_EQ(full.ErrorLines().size(), 1u) << full.err;
    EXPECT_NE(full.err.find("cannot write the report to standard output: No space left on device"), std::string::npos)
        << full.err;

    const ToolRun to_file = RunToolOn(RealModule(), {"--report", "tap:/dev/full"});
    EXPECT_EQ(to_file.status, 3) << to_file.err;
    EXPECT_EQ(to_file.ErrorLines().size(), 1u) << to_file.err;
    EXPECT_NE(to_file.err.find("/dev/full"), std::string::npos) << to_file.err;

    ToolRunOptions closed;
    closed.close_output = true;
    const ToolRun no_output =
        RunToolOn(RealModule(),
                  {"--report", "json:" + dir.PathOf("closed.json"), "--trace-file", dir.PathOf("lines.txt")}, closed);
    EXPECT_EQ(no_output.status, 3) << no_output.err;
    EXPECT_EQ(no_output.ErrorLines().size(), 1u) << no_output.err;
    EXPECT_NE(no_output.err.find("standard output"), std::string::npos) << no_output.err;
    EXPECT_EQ(ScratchDir::Read(dir.PathOf("lines.txt")).find("=="), std::string::npos)
        << "a file opened later never becomes standard output";

    ToolRunOptions reader_leaves;
    reader_leaves.output_pipe_closed = true;
    const ToolRun left = RunToolOn(RealModule(), {"--report", "json:" + dir.PathOf("left.json")}, reader_leaves);
    EXPECT_EQ(left.status, 0) << left.err;
    EXPECT_EQ(left.err, "");
    EXPECT_EQ(JsonViolations(ScratchDir::Read(dir.PathOf("left.json"))), "");

    const ToolRun missing_dir = RunToolOn(RealModule(), {"--report", "junit:" + dir.PathOf("no/such/dir.xml")});
    EXPECT_EQ(missing_dir.status, 2) << missing_dir.err;
    EXPECT_EQ(missing_dir.ErrorLines().size(), 1u) << missing_dir.err;
}

TEST(ResultsFormatTest, JsonSaysWhereAnInjectedFaultStoppedTheRoad) {
    const ToolRun run = RunToolOn(RealModule(), {"--check", "--fail-alloc", "1", "--format", "json"});
    EXPECT_EQ(run.status, 0) << run.err;
    nlohmann::json document;
    EXPECT_EQ(JsonViolations(run.out), "");
    ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << run.out;
    ASSERT_TRUE(document["outcome"].is_object()) << run.out;
    const nlohmann::json& outcome = document["outcome"];
    EXPECT_EQ(outcome.value("status", ""), "passed") << outcome.dump();
    ASSERT_TRUE(outcome.contains("step") && outcome["step"].is_string()) << outcome.dump();
    EXPECT_NE(outcome["step"].get<std::string>().find("CreateInstance"), std::string::npos) << outcome.dump();
    EXPECT_NE(document.dump().find("Out of memory"), std::string::npos) << "the fault's result is in the document";
}

TEST(ResultsFormatTest, TraceFileAndTraceOnlyHoldTheAcceptedLinesRaw) {
    const ScratchDir dir;
    struct Case {
        const char* level;
        std::size_t lines;  // how many the host accepts
    };
    for (const Case& c : {Case{"800", kRoadLines}, Case{"700", 2}, Case{"600", 1}}) {
        const std::string file = dir.PathOf(std::string("trace_") + c.level + ".txt");
        const ToolRun run = RunToolOn(RealModule(), {"--level", c.level, "--trace-file", file});
        EXPECT_EQ(run.status, 0) << c.level << "\n" << run.err;
        const std::string written = ScratchDir::Read(file);
        const ToolRun only = RunToolOn(RealModule(), {"--level", c.level, "--trace-only"});
        EXPECT_EQ(only.status, 0) << c.level << "\n" << only.err;
        EXPECT_EQ(only.out, written) << c.level << ": --trace-only prints what --trace-file writes";
        const std::vector<std::string> lines = Lines(written);
        EXPECT_EQ(lines.size(), c.lines) << c.level << "\n" << written;
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), '\n');
        if (c.lines == kRoadLines) {
            EXPECT_EQ(lines.front(), kFirstLine);
            EXPECT_EQ(lines.back(), kLastLine);
        }
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind("anti_phishing_service\t", 0), 0u) << c.level << ": " << line;
        }
    }
    // The same lines, in the same order, as the JSON report has them.
    const ToolRun json = RunToolOn(RealModule(), {"--format", "json"});
    nlohmann::json document;
    EXPECT_EQ(JsonViolations(json.out), "");
    ASSERT_NO_THROW(document = nlohmann::json::parse(json.out)) << json.out;
    EXPECT_EQ(TraceBytes(document["steps"]), Lines(ScratchDir::Read(dir.PathOf("trace_800.txt"))));
}

// Repetitions, threads and sweeps write every road's lines: the repetitions'
// roads one after the other, every thread's steps (each round 11 lines on its
// own sessions and 11 on the shared ones, after the road's own 13), and every
// fault point's road, the file closed when the sweep ends.
TEST(ResultsFormatTest, TheTraceFileHoldsTheLinesOfEveryRoad) {
    const ScratchDir dir;
    struct Case {
        std::vector<std::string> arguments;
        std::size_t lines;
    };
    const Case cases[] = {
        {{"--repeat", "3"}, 3 * kRoadLines},
        {{"--threads", "4", "--repeat", "2"}, kRoadLines + 4 * 2 * 22},
        {{"--sweep", "lookup"}, 0},  // counted below from the points' roads
    };
    for (const Case& c : cases) {
        const std::string file = dir.PathOf("every_road.txt");
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--trace-file", file});
        const ToolRun run = RunToolOn(RealModule(), arguments);
        EXPECT_EQ(run.status, 0) << c.arguments.front() << "\n" << run.err;
        const std::vector<std::string> lines = Lines(ScratchDir::Read(file));
        if (c.lines != 0) {
            EXPECT_EQ(lines.size(), c.lines) << c.arguments.front();
        } else {
            // Every point but the last stops its road early; the last goes all the way.
            EXPECT_GT(lines.size(), kRoadLines) << c.arguments.front();
            EXPECT_EQ(lines.back(), kLastLine);
        }
        // The same lines from --trace-only; the threads' in an order of their own.
        arguments.resize(c.arguments.size());
        arguments.push_back("--trace-only");
        std::vector<std::string> only = Lines(RunToolOn(RealModule(), arguments).out);
        std::vector<std::string> sorted = lines;
        std::sort(only.begin(), only.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(only, sorted) << c.arguments.front() << ": --trace-only prints what --trace-file writes";
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
