// The command-line host's pieces below the process: the event pipe carries
// every event from the child to the parent unchanged (bytes that are no
// UTF-8, a TAB, a NUL), and the TAP and JSON reports stay well formed when
// the road ends in a crash.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/cli/event_pipe.h"
#include "tools/cli/json_report.h"
#include "tools/cli/report_output.h"
#include "tools/cli/tap_report.h"

namespace {

using heurap::host::HostCounts;
using heurap::host::RoadEnd;
using heurap::host::StepName;
using heurap::host::TraceMessage;
using heurap::tool::RunEvents;
using heurap::tool::RunOutcome;

// Every event as one line of text.
class Transcript final : public RunEvents {
public:
    void Step(const StepName& step) override { Add("step " + Name(step)); }
    void Call(const std::string& call) override { Add("call " + call); }
    // The code is printed as a signed number, so 0x80000041 appears as -2147483583.
    void Result(const std::string& call, int code) override { Add("result " + call + " " + std::to_string(code)); }
    void Trace(const TraceMessage& message) override { Add("trace " + Line(message)); }
    // Written with its own prefix and place, so a quiet trace that arrived as an ordinary one
    // would change the transcript.
    void QuietTrace(const TraceMessage& message, const heurap::host::RoadPlace& place) override {
        Add("quiet " + Line(message) + " in " + place.Describe());
    }
    void Note(const std::string& text) override { Add("note " + text); }
    // The bytes are appended as a string with its length, so a NUL inside them stays in the line
    // and is compared.
    void Record(const heurap::host::RecordBytes& record) override {
        Add("record " + record.record + " " + std::to_string(record.after) + " " + record.bytes + " " + record.remark);
    }
    void Counts(const HostCounts& counts) override { Add("counts " + heurap::host::Describe(counts)); }
    void Difference(const heurap::host::Finding& found, bool fatal, const StepName& step) override {
        // The prefix carries the fatal flag; losing it on the way would turn "failure" into
        // "difference".
        Add(std::string(fatal ? "failure " : "difference ") + found.got + " | " + found.expected + " in " + Name(step));
    }
    void End(const RoadEnd& end) override {
        // The status is reduced to 1 for passed and 0 for anything else, so the failed road played
        // below starts with "end 0 AppendHtml".
        Add("end " + std::to_string(end.status == RoadEnd::Status::Passed) + " " + end.step + " " +
            std::to_string(end.result) + " " + end.text + " " + end.found.got + " | " + end.found.expected + " " +
            std::to_string(end.fault_reached));
    }
    void Check(const std::string& name, bool held) override { Add("check " + name + " " + std::to_string(held)); }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        // One line for each entry, so an empty list of times leaves no trace in the transcript.
        for (const auto& time : times) {
            Add("time " + time.call + " " + std::to_string(time.samples) + " " + std::to_string(time.median_us));
        }
    }
    void Error(const std::string& text) override { Add("error " + text); }

    // Public so that a test can compare two transcripts whole, order included.
    std::vector<std::string> lines;

private:
    static std::string Line(const TraceMessage& message) {
        std::string sizes;
        // Each size is followed by a comma, so 534 and 1046 give "534,1046,", and a different
        // split of the numbers cannot look the same.
        for (const unsigned size : message.sizes) sizes += std::to_string(size) + ",";
        return std::to_string(message.level) + " " + sizes + " " + message.text;
    }
    static std::string Name(const StepName& step) {
        return step.Id() + " [" + step.title + "] " + std::to_string(step.place.road) + " " +
               std::to_string(step.place.thread);
    }
    void Add(const std::string& line) { lines.push_back(line); }
};

// Plays one of each event, with awkward bytes, to `observer`.
void PlayRoad(RunEvents& observer) {
    TraceMessage line;
    line.level = 800;
    line.sizes = {534, 1046};
    // The length 6 takes in the literal's own terminating NUL after five characters; with the
    // added NUL and "z" the text has eight bytes. Without a length, the string would stop at the
    // first NUL.
    line.text = std::string("a\tb\xff\xfe", 6) + std::string(1, '\0') + "z";
    HostCounts counts;
    counts.allocator_references = 3;
    counts.live_blocks = 1;
    counts.live_bytes = 64;
    RoadEnd end;
    end.status = RoadEnd::Status::Failed;
    end.step = "AppendHtml";
    // The cast keeps the bit pattern of a code above the positive range of int, so the pipe has to
    // carry a negative number.
    end.result = static_cast<int>(0x80000041u);
    // One valid UTF-8 sequence and one lone byte that is not UTF-8, so neither side of the finding
    // may be re-encoded.
    end.found = {"check failed: \xc3\xa9t", "\xe9"};
    end.text = end.found.Text();
    end.fault_reached = false;
    const StepName step{"http_session", "AppendHtml", std::string("the page\t\xff", 10), {3, 2}};
    observer.Step(step);
    // An empty title and a default place check that absent values survive as well as filled ones.
    observer.Step({"mail_session", "AddUrl", "", {}});
    observer.Call("AppendHtml");
    observer.Result("AppendHtml(485 bytes of HTML)", static_cast<int>(0x80000041u));
    observer.Trace(line);
    observer.QuietTrace(line, {2, 3});
    observer.Note("Verdict before: ab ab");
    // Given a length of 3 because the last byte is NUL and would otherwise be lost.
    observer.Record({"HeuristicVerdictInfo", true, std::string("\x01\xab\x00", 3), "leading flag set"});
    observer.Counts(counts);
    observer.Difference({"a difference", "none\tof it"}, false, step);
    observer.Difference("a failure", true, {});
    observer.Check("AppendHtml: lines", false);
    observer.Check("AppendHtml: result", true);
    observer.Timing({{"AppendHtml", 3, 1.5}});
    observer.End(end);
    observer.Error("out of memory");
}

TEST(ToolEventPipe, EveryEventArrivesAsItWasSent) {
    Transcript sent;
    PlayRoad(sent);

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        // The scope destroys the writer before its descriptor is closed. All events are written
        // before the first read, on one thread, so the road must stay small enough for the pipe's
        // buffer or a write would block.
        const auto writer = heurap::tool::MakeEventWriter(fds[1]);
        PlayRoad(*writer);
    }
    // The read loop ends only at end of file, which comes once the write end is closed; left open,
    // the last read would wait forever.
    close(fds[1]);
    Transcript received;
    heurap::tool::EventReader reader(received);
    // Seven bytes is less than most events need, so the reader has to keep an unfinished frame
    // from one Feed to the next.
    char buffer[7];  // frames split across reads
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) {
        ASSERT_TRUE(reader.Feed(buffer, static_cast<std::size_t>(got)));
    }
    close(fds[0]);
    EXPECT_EQ(received.lines, sent.lines);
}

// A road that crashed in AppendHtml after one step, as the parent reports it.
void CrashAfterOneStep(heurap::tool::Report& report) {
    report.Step({"http_session", "AppendHtml", "http session: the page, then a verdict", {}});
    report.Call("AppendHtml");
    report.Result("CreateSession", 0);
    // Not fatal, so the road goes on and the crash below is reported as a second, separate
    // failure.
    report.Difference("a difference", false, {"http_session", "AppendHtml", "", {}});
    // The outcome is filled in by hand, so no process has to crash. AppendHtml was announced by a
    // Call but gets no Result, as when a call never returns.
    RunOutcome crash;
    crash.status = RunOutcome::Status::Crashed;
    crash.step = "AppendHtml";
    crash.signal = 11;
    crash.found = {"signal 11 (a crash)", "the end of AppendHtml"};
    crash.text = "signal 11 (a crash) during: http_session.AppendHtml";
    report.Outcome(crash);
}

TEST(ToolReports, TapHasOneNotOkPerFaultWithGotAndExpected) {
    heurap::tool::Options options;
    // Capture starts before the output object exists and is read after the inner scope ends, so
    // text written while the report and its output are destroyed is included. The report is
    // declared last and so goes first, while its output is still alive.
    testing::internal::CaptureStdout();
    {
        heurap::tool::ReportOutput out;
        const auto report = heurap::tool::MakeTapReport(options, out);
        CrashAfterOneStep(*report);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the start, so nothing may come before
    // the version line.
    EXPECT_EQ(out.rfind("TAP version 13\n", 0), 0u) << out;
    std::size_t points = 0;
    std::size_t failures = 0;
    std::size_t yaml = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("ok ", 0) == 0) ++points;
        // A line starting with "not ok " does not start with "ok ", so each point is counted once;
        // the comma puts both increments under the condition.
        if (line.rfind("not ok ", 0) == 0) ++points, ++failures;
        if (line == "  ---") ++yaml;
    }
    // The difference and the crash; the outcome is a comment, not a third.
    EXPECT_EQ(points, 2u) << out;
    EXPECT_EQ(failures, 2u) << out;
    EXPECT_EQ(yaml, failures) << out;
    // The plan comes after the points, since their number is known only at the end, and the
    // outcome comment follows it directly.
    EXPECT_NE(out.find("\n1..2\n# outcome: crashed: "), std::string::npos) << out;
    EXPECT_NE(out.find("  got: \"signal 11 (a crash)\"\n  expected: \"the end of AppendHtml\"\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("  step: \"http_session.AppendHtml\""), std::string::npos) << out;
    EXPECT_NE(out.find("signal: \"11\""), std::string::npos) << out;
}

// Holds a TAB, which JSON must escape; the parsed value has to equal this string again.
const std::string kLine = "anti_phishing_service\theurap.fk.http: AppendHtml (fake)";

TEST(ToolReports, JsonIsOneDocumentEvenAfterACrash) {
    heurap::tool::Options options;
    options.road.module_path = "libheurap_fake.so";
    testing::internal::CaptureStdout();
    {
        heurap::tool::ReportOutput out;
        const auto report = heurap::tool::MakeJsonReport(options, out);
        TraceMessage line;
        line.level = 800;
        line.sizes = {534};
        line.text = kLine;
        // This step comes before the crash's own step, so it is steps[0], and the result and trace
        // that follow must be filed under it.
        report->Step({"http_factory", "CreateSession", "http session", {}});
        report->Result("CreateSession", 0);
        report->Trace(line);
        CrashAfterOneStep(*report);
    }
    // Parsing throws on text before or after the one document, and at() throws on a missing key,
    // so either fails the test.
    const nlohmann::json document = nlohmann::json::parse(testing::internal::GetCapturedStdout());
    EXPECT_EQ(document.at("module"), "libheurap_fake.so");
    EXPECT_TRUE(document.at("options").is_object());
    const nlohmann::json& step = document.at("steps").at(0);
    EXPECT_EQ(step.at("id"), "http_factory.CreateSession");
    // No Call event preceded this result, yet it must appear as the step's first call.
    EXPECT_EQ(step.at("calls").at(0).at("call"), "CreateSession");
    EXPECT_EQ(step.at("calls").at(0).at("result"), 0);
    EXPECT_EQ(step.at("calls").at(0).at("result_text"), "0x00000000 (No error)");
    EXPECT_EQ(step.at("trace").at(0).at("bytes"), kLine);
    EXPECT_EQ(step.at("trace").at(0).at("sizes"), nlohmann::json::array({534}));
    EXPECT_TRUE(document.at("timing").is_array()) << "a crash still has its timing";
    EXPECT_TRUE(document.at("checks").is_array()) << "a crash still has its checks";
    EXPECT_EQ(document.at("outcome").at("status"), "crashed");
    // The outcome gives the bare step name, unlike the step's id, and the signal as a number where
    // TAP has a quoted string.
    EXPECT_EQ(document.at("outcome").at("step"), "AppendHtml");
    EXPECT_EQ(document.at("outcome").at("signal"), 11);
}

}  // namespace
