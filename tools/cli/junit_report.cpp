// The JUnit XML report.
#include "junit_report.h"

#include <utility>
#include <vector>

#include "difference_parts.h"
#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "machine_paths.h"
#include "xml_text.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::RoadPlace;
using heurap::host::StepName;

// Gathers a run's events into suites and test cases in memory and writes them as XML when Outcome
// or SweepEnd is called. Step finds or adds the suite of its road and thread and opens a case
// there; later events reach that case through Current. Differences become problems of the current
// case, or of the case CaseOf finds when they come from a numbered thread. A sweep's points bypass
// this and add a finished suite each. Write then counts the cases and builds the text from the
// inside out.
struct Problem {
    bool error = false;  // an error (the step did not end), else a failure
    std::string type;
    std::string message;
    std::string text;
};

struct TestCase {
    std::string name;
    // Raised once per Check call, whatever its result; a sweep point's case has a fixed 1.
    std::size_t assertions = 0;
    std::vector<Problem> problems;
    std::string out;  // system-out
};

struct TestSuite {
    std::string name;     // "road 1", "thread 2, road 1", "alloc 3"
    std::string package;  // the classname of its test cases
    std::vector<TestCase> cases;
};

std::string SuiteName(const RoadPlace& place) {
    // Thread 0 means the place has no thread to name. Thread 2 on road 1 gives "thread 2, road 1",
    // thread 0 on road 1 gives "road 1". SuiteIndex finds suites by this text, so two places with
    // the same text share a suite.
    if (place.thread != 0) return "thread " + std::to_string(place.thread) + ", road " + std::to_string(place.road);
    return "road " + std::to_string(place.road);
}

// Drops the spaces and turns commas into dots, so that the parts of the name become levels of a
// class name: "thread 2, road 1" becomes "heurap-host.thread2.road1".
std::string PackageName(const std::string& suite) {
    std::string name = "heurap-host.";
    for (const char c : suite) {
        if (c == ' ') continue;
        name += c == ',' ? '.' : c;
    }
    return name;
}

std::string ProblemText(const std::string& message, const std::string& got, const std::string& expected,
                        const std::string& call) {
    std::string text = message + "\ngot: " + got + "\nexpected: " + expected;
    // The call line is left out when no call is known, rather than written empty.
    if (!call.empty()) text += "\ncall: " + call;
    return text + "\n";
}

// A difference, or a failed road's outcome: its message (the reason, or the
// outcome line) and what it got and expected.
Problem DifferenceProblem(const std::string& message, const heurap::host::Finding& found, bool fatal,
                          const std::string& call) {
    return {false, fatal ? "failure" : "difference", message, ProblemText(message, found.got, found.Expected(), call)};
}

// A run that did not reach its step's end: the signal or the timeout.
Problem Unfinished(const RunOutcome& outcome) {
    return {true, StatusName(outcome.status), outcome.text,
            ProblemText(outcome.text, outcome.found.got, outcome.found.Expected(), outcome.step)};
}

class JunitReport final : public Report {
public:
    explicit JunitReport(ReportOutput& out) : m_out(out) {}

    void Step(const StepName& step) override {
        std::string name = step.Id();
        if (!step.title.empty()) name += " - " + step.title;
        m_suite = SuiteIndex(step.place);
        // The name is cut before it is stored, so the cases hold the same text that CaseOf
        // compares with.
        m_suites[m_suite].cases.push_back({WithoutMachinePaths(name), 0, {}, ""});
        // The current case is kept as two indices, not as a pointer, because both vectors grow
        // during the run and may move their elements.
        m_case = m_suites[m_suite].cases.size() - 1;
        m_started = true;
    }
    void Call(const std::string& call) override { m_call = call; }
    void Result(const std::string& call, int code) override { Line(call + " -> " + heurap::host::ResultText(code)); }
    void Trace(const heurap::host::TraceMessage& message) override {
        std::string sizes;
        for (const unsigned size : message.sizes) sizes += (sizes.empty() ? "" : ", ") + std::to_string(size);
        Line("trace [" + std::to_string(message.level) + "] sizes asked " + sizes + ", " +
             std::to_string(message.text.size()) + " bytes: \"" + heurap::host::VisibleBytes(message.text) + "\"");
    }
    void Note(const std::string& text) override { Line(text); }
    void Counts(const heurap::host::HostCounts& counts) override { Line("host: " + heurap::host::Describe(counts)); }
    void Difference(const heurap::host::Finding& found, bool fatal, const StepName& step) override {
        // The line goes into the current case's output even when the problem is filed under
        // another thread. It also has to come before `target` is taken: Line may open the host's
        // own step, which appends to the vectors and could leave the reference dangling.
        Line(std::string(fatal ? "FAILURE" : "DIFFERENCE") + ": " + found.Text());
        // A difference of another thread belongs to that thread's suite.
        TestCase& target = step.place.thread != 0 ? CaseOf(step) : Current();
        // For a numbered thread the call comes from its own step, since m_call holds the last call
        // reported here and may belong to other work.
        Problem problem = DifferenceProblem(found.Text(), found, fatal, step.place.thread != 0 ? step.call : m_call);
        for (const Problem& known : target.problems) {
            // Leaving here keeps m_problems as it is; the first report of the same message in this
            // case has already been counted.
            if (known.message == problem.message) return;  // the same difference, reported again
        }
        target.problems.push_back(std::move(problem));
        ++m_problems;
    }
    // Counts the check whether it held or not; failures in the XML come from Difference, Outcome
    // and Point.
    void Check(const std::string&, bool) override { ++Current().assertions; }
    void Outcome(const RunOutcome& outcome) override {
        // Every status other than Passed and Failed is handled as a run that stopped inside a
        // step, and becomes an error of the current case.
        const bool unfinished =
            outcome.status != RunOutcome::Status::Passed && outcome.status != RunOutcome::Status::Failed;
        if (unfinished) {
            Current().problems.push_back(Unfinished(outcome));
        } else if (outcome.status == RunOutcome::Status::Failed && m_problems == 0) {
            Current().problems.push_back(DifferenceProblem(outcome.text, outcome.found, true, outcome.step));
        }
        Write();
    }
    // Each point gets a suite of its own with a single case. For point 3 of an alloc sweep the
    // suite is "alloc 3", the package "heurap-host.alloc3" and the case "alloc 3: the road under
    // the fault". The current step is neither used nor changed.
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        const std::string name = std::string(SweepName(sweep)) + " " + std::to_string(point);
        m_suites.push_back({name, PackageName(name), {}});
        TestCase test{WithoutMachinePaths(name + ": the road under the fault"), 1, {}, outcome.text + "\n"};
        if (outcome.status == RunOutcome::Status::Failed) {
            test.problems.push_back(DifferenceProblem(outcome.text, outcome.found, true, outcome.step));
        } else if (outcome.status != RunOutcome::Status::Passed) {
            test.problems.push_back(Unfinished(outcome));
        }
        m_suites.back().cases.push_back(test);
    }
    void SweepEnd(std::size_t, std::size_t) override { Write(); }

private:
    // Returns the index of the place's suite and adds the suite when its name is new. Suites are
    // only appended, so an index given out earlier stays right.
    std::size_t SuiteIndex(const RoadPlace& place) {
        const std::string name = SuiteName(place);
        for (std::size_t i = 0; i < m_suites.size(); ++i) {
            if (m_suites[i].name == name) return i;
        }
        m_suites.push_back({name, PackageName(name), {}});
        return m_suites.size() - 1;
    }
    // The test case of `step`'s id in its suite, added when there is none.
    TestCase& CaseOf(const StepName& step) {
        TestSuite& suite = m_suites[SuiteIndex(step.place)];
        const std::string name = WithoutMachinePaths(step.Id());
        for (TestCase& test : suite.cases) {
            if (test.name == name) return test;
        }
        suite.cases.push_back({name, 0, {}, ""});
        // The reference holds only until the next case or suite is added.
        return suite.cases.back();
    }
    // The test case of the step in progress (one of the host's own before
    // the road's first step).
    TestCase& Current() {
        // Step sets m_started, so the host's own case is opened at most once, and not at all if
        // the road's first step comes before other events.
        if (!m_started) Step(StepName{"host", "start", "", {}});
        return m_suites[m_suite].cases[m_case];
    }
    void Line(const std::string& text) { Current().out += text + "\n"; }

    void Write() {
        std::size_t tests = 0, failures = 0, errors = 0;
        std::string body;
        std::size_t id = 0;
        // The cases of a suite are built before its opening tag, and the suites before the root's,
        // because each tag carries the totals of what it encloses.
        for (const TestSuite& suite : m_suites) {
            std::size_t suite_failures = 0, suite_errors = 0;
            std::string cases;
            for (const TestCase& test : suite.cases) {
                bool failed = false, errored = false;
                cases += "    <testcase name=\"" + XmlText(test.name) + "\" classname=\"" + XmlText(suite.package) +
                         "\" assertions=\"" + std::to_string(test.assertions) + "\"";
                // A case with nothing inside is written as a self-closing element.
                if (test.problems.empty() && test.out.empty()) {
                    cases += "/>\n";
                    continue;
                }
                cases += ">\n";
                for (const Problem& problem : test.problems) {
                    const char* element = problem.error ? "error" : "failure";
                    cases += std::string("      <") + element + " message=\"" + XmlText(problem.message) +
                             "\" type=\"" + XmlText(problem.type) + "\">" + XmlText(problem.text) + "</" + element +
                             ">\n";
                    (problem.error ? errored : failed) = true;
                }
                if (!test.out.empty()) cases += "      <system-out>" + XmlText(test.out) + "</system-out>\n";
                cases += "    </testcase>\n";
                // A test case counts once, as an error if it has one.
                suite_errors += errored ? 1 : 0;
                suite_failures += !errored && failed ? 1 : 0;
            }
            // The ids count up from 0 in the order in which the suites were added.
            body += "  <testsuite name=\"" + XmlText(suite.name) + "\" tests=\"" + std::to_string(suite.cases.size()) +
                    "\" failures=\"" + std::to_string(suite_failures) + "\" errors=\"" + std::to_string(suite_errors) +
                    "\" skipped=\"0\" id=\"" + std::to_string(id++) + "\" package=\"" + XmlText(suite.package) +
                    "\">\n" + cases + "  </testsuite>\n";
            tests += suite.cases.size();
            failures += suite_failures;
            errors += suite_errors;
        }
        m_out.Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"heurap-host\" tests=\"" +
                    std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\" errors=\"" +
                    std::to_string(errors) + "\">\n" + body + "</testsuites>\n");
        m_out.Flush();
    }

    ReportOutput& m_out;
    std::vector<TestSuite> m_suites;
    bool m_started = false;
    std::size_t m_suite = 0;
    std::size_t m_case = 0;
    std::string m_call;
    // Differences filed over all cases, repeats left out; Outcome reads it.
    std::size_t m_problems = 0;
};

}  // namespace

std::unique_ptr<Report> MakeJunitReport(const Options&, ReportOutput& out) {
    return std::unique_ptr<Report>(new JunitReport(out));
}

}  // namespace tool
}  // namespace heurap
