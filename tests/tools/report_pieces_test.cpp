// The reports' pieces below the process, each against the reader that
// consumes it: test names lose the machine's paths and keep '#' and '\' as
// TAP::Parser reads them back; a difference splits into got and expected; a
// record note becomes a record; bytes that are no UTF-8 or no XML stay
// readable and the documents stay valid (jsonschema, xmllint).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "tests/tools/support/report_validators.h"
#include "tests/tools/support/scratch_dir.h"
#include "tests/tools/support/tap_document.h"
#include "tools/cli/difference_parts.h"
#include "tools/cli/json_events.h"
#include "tools/cli/json_report.h"
#include "tools/cli/junit_report.h"
#include "tools/cli/machine_paths.h"
#include "tools/cli/report_output.h"
#include "tools/cli/tap_report.h"
#include "tools/cli/xml_text.h"

namespace heurap {
namespace tool_test {
namespace {

using heurap::host::StepName;
using heurap::tool::RunOutcome;

TEST(ReportPieces, TestNamesLoseTheMachinesPaths) {
    struct Case {
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        {"load /home/ci/build/libheurap_fake.so", "load libheurap_fake.so"},
        {"load build/x.so", "load x.so"},
        {"http->CreateSession(options, \"file:///tmp/a/login.html\", params)",
         "http->CreateSession(options, \"login.html\", params)"},
        {"page ./samples/, 485 bytes", "page samples, 485 bytes"},
        // A web address is the same on every machine.
        {"AddUrl(\"http://login.example.test/confirm?id=4\", info)",
         "AddUrl(\"http://login.example.test/confirm?id=4\", info)"},
        {"no path here: 0x80000041 (Out of memory)", "no path here: 0x80000041 (Out of memory)"},
    };
    for (const Case& c : cases) EXPECT_EQ(heurap::tool::WithoutMachinePaths(c.text), c.name) << c.text;
}

TEST(ReportPieces, EverySightingOfOneFaultHasOneSignature) {
    using heurap::host::Finding;
    using heurap::tool::DifferenceSignature;
    // A state left wrong is the same fault wherever it is seen again.
    EXPECT_EQ(DifferenceSignature(Finding{"after a->Release(): host has tracer refs 1", "tracer refs 0"}),
              DifferenceSignature(Finding{"after every release the host has tracer refs 1", "tracer refs 0"}));
    // So is a fault of every road or thread.
    EXPECT_EQ(DifferenceSignature(Finding{"thread 2, road 1 (s.AddUrl): AddUrl: line [800] \"x\"", "\"y\""}),
              DifferenceSignature(Finding{"road 3 (s.AddUrl): AddUrl: line [800] \"x\"", "\"y\""}));
    EXPECT_EQ(DifferenceSignature(Finding{"road 3 (s.AddUrl): AddUrl: line [800] \"x\"", "\"y\""}),
              DifferenceSignature(Finding{"AddUrl: line [800] \"x\"", "\"y\""}));
    // Another state, or another expectation, is another fault.
    EXPECT_NE(DifferenceSignature(Finding{"after a->Release(): host has tracer refs 1", "tracer refs 0"}),
              DifferenceSignature(Finding{"after a->Release(): host has tracer refs 2", "tracer refs 0"}));
    EXPECT_NE(DifferenceSignature(Finding{"AddUrl: line [800] \"x\"", "\"y\""}),
              DifferenceSignature(Finding{"AddUrl: line [800] \"x\"", "\"z\""}));
}

TEST(ReportPieces, ARecordIsItsNoteAndItsFields) {
    using heurap::host::RecordBytes;
    using heurap::tool::json_events::Record;
    const RecordBytes after{"HeuristicVerdictInfo", true, std::string("\x01\xab\x00", 3), "leading flag set"};
    EXPECT_EQ(after.Note(), "HeuristicVerdictInfo after:  01 ab 00 (leading flag set)");
    EXPECT_EQ(Record(after), (nlohmann::json{{"record", "HeuristicVerdictInfo"},
                                             {"when", "after"},
                                             {"bytes_hex", "01ab00"},
                                             {"remark", "leading flag set"}}));
    const RecordBytes before{"Verdict", false, "\xab\xab", ""};
    EXPECT_EQ(before.Note(), "Verdict before: ab ab");
    EXPECT_EQ(Record(before), (nlohmann::json{{"record", "Verdict"}, {"when", "before"}, {"bytes_hex", "abab"}}));
}

TEST(ReportPieces, XmlTextKeepsMarkupAndBadBytesVisible) {
    EXPECT_EQ(heurap::tool::XmlText("a<b & \"c\">'"), "a&lt;b &amp; &quot;c&quot;&gt;&apos;");
    EXPECT_EQ(heurap::tool::XmlText(std::string("t\tn\nx\x01z\0", 8)), "t\tn\nx\\x01z\\x00");
    EXPECT_EQ(heurap::tool::XmlText("\xc3\xa9\xff\xc3"), "\xc3\xa9\\xff\\xc3");
    EXPECT_EQ(heurap::tool::XmlText("\xef\xbf\xbe"), "\\xef\\xbf\\xbe") << "U+FFFE is no XML character";
}

// A road with awkward names and bytes, as a report would receive it.
void AwkwardRoad(heurap::tool::Report& report, RunOutcome::Status status) {
    const StepName step{"http_session", "AppendHtml", "load /tmp/x/lib.so", {}};
    report.Step(step);
    report.Call("AppendHtml");
    heurap::host::TraceMessage line;
    line.level = 800;
    line.sizes = {534};
    line.text = std::string("a\tb\xff\x01", 5);
    report.Trace(line);
    report.Check("lines # 2 \\ of /tmp/x", true);
    report.Difference({"line \"a\"", "\"b\""}, false, step);
    report.Check("result # 1", false);
    RunOutcome outcome;
    outcome.status = status;
    outcome.step = "AppendHtml";
    outcome.signal = status == RunOutcome::Status::Crashed ? 11 : 0;
    outcome.found = status == RunOutcome::Status::Crashed
                        ? heurap::host::Finding{"signal 11 (a crash)", "the end of AppendHtml"}
                        : heurap::host::Finding{"check failed: line \"a\"", "\"b\""};
    outcome.text =
        status == RunOutcome::Status::Crashed ? "signal 11 (a crash) during: AppendHtml" : outcome.found.Text();
    report.Outcome(outcome);
}

TEST(ReportPieces, TapNamesReadBackWithTheirEscapes) {
    const ScratchDir dir;
    const std::string path = dir.PathOf("report.tap");
    {
        heurap::tool::ReportOutput out(path);
        AwkwardRoad(*heurap::tool::MakeTapReport(heurap::tool::Options(), out), RunOutcome::Status::Failed);
    }
    const TapDocument tap = ParseTap(ScratchDir::Read(path));
    EXPECT_EQ(tap.Malformation(), "") << ScratchDir::Read(path);
    ASSERT_EQ(tap.points.size(), 2u) << ScratchDir::Read(path);
    // The parser keeps TAP's escapes: "\#" is a '#' of the name, no directive.
    EXPECT_EQ(tap.points[0].description, "lines \\# 2 \\\\ of x");
    EXPECT_TRUE(tap.points[0].ok);
    EXPECT_EQ(tap.points[1].description, "result \\# 1");
    EXPECT_EQ(tap.points[1].Field("got"), "line \"a\"");
    EXPECT_EQ(tap.points[1].Field("expected"), "\"b\"");
    EXPECT_EQ(tap.points[1].Field("step"), "http_session.AppendHtml");
}

TEST(ReportPieces, BytesThatAreNoUtf8KeepTheDocumentsValid) {
    const ScratchDir dir;
    heurap::tool::Options options;
    for (const RunOutcome::Status status : {RunOutcome::Status::Failed, RunOutcome::Status::Crashed}) {
        {
            heurap::tool::ReportOutput json(dir.PathOf("report.json"));
            heurap::tool::ReportOutput junit(dir.PathOf("report.xml"));
            AwkwardRoad(*heurap::tool::MakeJsonReport(options, json), status);
            AwkwardRoad(*heurap::tool::MakeJunitReport(options, junit), status);
        }
        const std::string document = ScratchDir::Read(dir.PathOf("report.json"));
        EXPECT_EQ(JsonViolations(document), "");
        const nlohmann::json read = nlohmann::json::parse(document);
        EXPECT_EQ(read["steps"][0]["trace"][0]["bytes_hex"], "610962ff01");
        const std::string xml = ScratchDir::Read(dir.PathOf("report.xml"));
        EXPECT_EQ(JunitViolations(xml), "") << xml;
        EXPECT_NE(xml.find(status == RunOutcome::Status::Crashed ? "<error" : "<failure"), std::string::npos) << xml;
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
