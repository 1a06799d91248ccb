// Every check the host makes is proven by a module that trips it alone: each
// broken module forwards every call to the real module and misbehaves in one
// place, and the default run must fail it (exit 1) with the difference named
// in the text report, in a "not ok" point of TAP and in the JSON document.
// The real module passes the same runs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/support/tap_document.h"
#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

struct Misbehaviour {
    const char* fault;
    std::vector<std::string> arguments;
    std::vector<std::string> named;  // pieces of the one line that names the difference
    const char* status;              // the JSON outcome's status
    bool needs_heap_window;          // the process-heap window (not in sanitizer builds)
};

void PrintTo(const Misbehaviour& m, std::ostream* out) { *out << m.fault; }

const Misbehaviour kMisbehaviours[] = {
    {"longer_line", {}, {"AppendHtml(485 bytes of HTML): line [800]", "expected [800]"}, "failed", false},
    {"wrong_line", {}, {"AppendHtml (fake(\", expected [800]"}, "failed", false},
    {"wrong_level", {}, {"AppendHtml", "[900]", "expected [800]"}, "failed", false},
    {"enlarges_line", {}, {"AppendHtml", "requests were 534, 63"}, "failed", false},
    {"writes_past_flag", {}, {"http GetHeuristicVerdictInfo", "only the first byte", "got 01 01 ab"}, "failed", false},
    {"wrong_release_count", {}, {"factory object->Release() left count 1, expected 0"}, "failed", false},
    {"always_unloadable",
     {},
     {"oruCanUnloadModule() returned 0x00000000 (No error), expected 0x00000001 (False)"},
     "failed",
     false},
    {"keeps_live_object", {}, {"oruCanUnloadModule() returned 0x00000001 (False)"}, "failed", false},
    {"null_http_factory",
     {},
     {"GetHttpSessionFactory returned 0x00000000 (No error) without its object"},
     "failed",
     false},
    // A success without its object is broken protocol, compared or not.
    {"null_http_factory",
     {"--no-check"},
     {"GetHttpSessionFactory returned 0x00000000 (No error) without its object"},
     "failed",
     false},
    // A count left wrong names the release that left it, with or without a fault.
    {"keeps_reference",
     {},
     {"tracer refs 1", "; left by service_factory.Release (tracer refs 1 instead of 0)"},
     "failed",
     false},
    {"keeps_reference",
     {"--fail-alloc", "3"},
     {"after every release", "; left by service_factory.Release (tracer refs 1 instead of 0)"},
     "failed",
     false},
    {"keeps_heap_block", {}, {"keeps 1 process-heap block"}, "failed", true},
    {"keeps_heap_block", {"--no-check"}, {"keeps 1 process-heap block"}, "failed", true},
    {"exits_mid_road", {}, {"exit status 0 during: http_session.AppendHtml"}, "crashed", false},
    {"overruns_buffer", {}, {"AppendHtml", "a buffer of 534 bytes, overwritten at offset 534"}, "failed", false},
    {"traces_twice", {}, {"AppendHtml", "a second TraceMsg of one message"}, "failed", false},
    // Under a fault the result is the one the fault gives, not any failure code.
    {"same_failure_code",
     {"--fail-lookup", "8:0x8000004b"},
     {"CreateAntiPhishingService(io, &service)", "returned 0x80000072"},
     "failed",
     false},
    {"same_failure_code",
     {"--fail-heap", "9"},
     {"CreateAntiPhishingService(io, &service)", "returned 0x80000072"},
     "failed",
     true},
    {"dkim_null_domain", {"--misuse"}, {"GetDKIMIsWhiteDomain(null, &white) returned 0x80000040"}, "failed", false},
    {"wrong_line_on_a_thread",
     {"--threads", "2", "--repeat", "4"},
     {"thread ", "(http_session.AppendHtml)", "AppendHtml (fake(\", expected"},
     "failed",
     false},
};

// Every string in `node`, in document order.
void Strings(const nlohmann::json& node, std::vector<std::string>& out) {
    if (node.is_string()) out.push_back(node.get<std::string>());
    if (node.is_structured()) {
        for (const auto& child : node) Strings(child, out);
    }
}

bool HasAll(const std::string& text, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        if (text.find(piece) == std::string::npos) return false;
    }
    return true;
}

std::vector<std::string> With(std::vector<std::string> arguments, const char* format) {
    if (format != nullptr) arguments.insert(arguments.end(), {"--format", format});
    return arguments;
}

class MisbehavingModuleTest : public ::testing::TestWithParam<Misbehaviour> {
protected:
    void SetUp() override {
        if (GetParam().needs_heap_window && UnderSanitizer()) GTEST_SKIP() << "the sanitizers own the process heap";
    }
};

TEST_P(MisbehavingModuleTest, TextNamesTheDifference) {
    const Misbehaviour& m = GetParam();
    const ToolRun run = RunToolOn(BrokenModule(m.fault), m.arguments);
    ASSERT_FALSE(run.killed_by_watchdog) << m.fault;
    EXPECT_EQ(run.status, 1) << m.fault << "\n" << run.err;
    const std::vector<std::string> errors = run.ErrorLines();
    ASSERT_FALSE(errors.empty()) << m.fault;
    EXPECT_TRUE(HasAll(errors[0], m.named)) << m.fault << ": " << errors[0];
    // The real module passes the very same run.
    const ToolRun real = RunToolOn(RealModule(), m.arguments);
    EXPECT_EQ(real.status, 0) << m.fault << ": the real module\n" << real.err;
}

TEST_P(MisbehavingModuleTest, TapHasANotOkNamingIt) {
    const Misbehaviour& m = GetParam();
    const ToolRun run = RunToolOn(BrokenModule(m.fault), With(m.arguments, "tap"));
    EXPECT_EQ(run.status, 1) << m.fault << "\n" << run.err;
    const TapDocument tap = ParseTap(run.out);
    EXPECT_EQ(tap.Malformation(), "") << m.fault << "\n" << run.out;
    bool named = false;
    for (const TapPoint& point : tap.points)
        named = named || (!point.ok && HasAll(point.description + point.Field("message"), m.named));
    EXPECT_TRUE(named) << m.fault << ": no \"not ok\" names it\n" << run.out;
}

TEST_P(MisbehavingModuleTest, JsonOutcomeAndDifference) {
    const Misbehaviour& m = GetParam();
    const ToolRun run = RunToolOn(BrokenModule(m.fault), With(m.arguments, "json"));
    EXPECT_EQ(run.status, 1) << m.fault << "\n" << run.err;
    nlohmann::json document;
    ASSERT_NO_THROW(document = nlohmann::json::parse(run.out)) << m.fault << "\n" << run.out;
    ASSERT_TRUE(document.contains("outcome")) << m.fault;
    EXPECT_EQ(document["outcome"].value("status", ""), m.status) << m.fault << "\n" << document["outcome"].dump();
    std::vector<std::string> strings;
    Strings(document, strings);
    bool named = false;
    for (const std::string& text : strings) named = named || HasAll(text, m.named);
    EXPECT_TRUE(named) << m.fault << ": the document does not name it\n" << run.out;
}

INSTANTIATE_TEST_SUITE_P(Checks, MisbehavingModuleTest, ::testing::ValuesIn(kMisbehaviours),
                         [](const ::testing::TestParamInfo<Misbehaviour>& info) {
                             return std::string(info.param.fault) +
                                    (info.param.arguments.empty() ? "" : "_" + std::to_string(info.index));
                         });

// A crash or a hang inside one point of a sweep fails that point, and the
// sweep as a whole, in every format.
TEST(MisbehavingModuleSweepTest, ACrashOrHangInOnePointFailsTheSweep) {
    struct Case {
        const char* fault;
        const char* status;  // of the point
    };
    for (const Case& c : {Case{"crashes_on_failed_lookup", "crashed"}, Case{"hangs_on_failed_lookup", "hung"}}) {
        const std::vector<std::string> sweep = {"--sweep", "lookup", "--timeout", UnderSanitizer() ? "3" : "1"};
        const ToolRun text = RunToolOn(BrokenModule(c.fault), sweep);
        EXPECT_EQ(text.status, 1) << c.fault << "\n" << text.out;
        EXPECT_NE(text.out.find(std::string("lookup 5: ") + c.status), std::string::npos) << c.fault << "\n"
                                                                                          << text.out;
        EXPECT_NE(text.out.find("passed, 1 failed"), std::string::npos) << c.fault << "\n" << text.out;
        // The failed point says how to run it alone, and that command fails the same way.
        const std::string reproduce =
            "reproduce with: heurap-host --module " + BrokenModule(c.fault) + " --fail-lookup 5 --timeout " + sweep[3];
        EXPECT_NE(text.out.find(reproduce), std::string::npos) << c.fault << "\n" << text.out;
        const ToolRun alone = RunToolOn(BrokenModule(c.fault), {"--fail-lookup", "5", "--timeout", sweep[3]});
        EXPECT_EQ(alone.status, 1) << c.fault;
        EXPECT_NE(alone.err.find(std::string(c.status) == "hung" ? "(a hang)" : "(a crash)"), std::string::npos)
            << c.fault << "\n"
            << alone.err;

        const ToolRun tap_run = RunToolOn(BrokenModule(c.fault), With(sweep, "tap"));
        EXPECT_EQ(tap_run.status, 1) << c.fault;
        const TapDocument tap = ParseTap(tap_run.out);
        int failed = 0;
        for (const TapPoint& point : tap.points) {
            if (!point.ok) {
                ++failed;
                EXPECT_NE(point.description.find("lookup 5"), std::string::npos) << c.fault << "\n" << tap_run.out;
            }
        }
        EXPECT_EQ(failed, 1) << c.fault << "\n" << tap_run.out;

        const ToolRun json_run = RunToolOn(BrokenModule(c.fault), With(sweep, "json"));
        EXPECT_EQ(json_run.status, 1) << c.fault;
        nlohmann::json document;
        ASSERT_NO_THROW(document = nlohmann::json::parse(json_run.out)) << c.fault << "\n" << json_run.out;
        EXPECT_EQ(document["outcome"].value("status", ""), "failed") << c.fault;
        EXPECT_EQ(document["outcome"].value("failed", 0), 1) << c.fault;
        ASSERT_TRUE(document["points"].is_array()) << c.fault;
        for (const nlohmann::json& point : document["points"]) {
            EXPECT_EQ(point.value("status", ""), point.value("point", 0) == 5 ? c.status : "passed") << c.fault << "\n"
                                                                                                     << point.dump();
        }
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
