// heurap-host --inspect, run as a process: the real module keeps every rule
// and shows exactly its two entries and the objects of its class; a module of
// another class passes the generic rules once its interfaces are named; each
// module that breaks one rule gets that rule's failure and exit 1; and a bad
// command line is refused with exit 2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/support/tool_process.h"

namespace heurap {
namespace tool_test {
namespace {

constexpr bool kReadsElf = HEURAP_TOOL_READS_ELF;

// The module of the test suite's own class, built with `fault`.
std::string RuleModule(const std::string& fault) {
    return std::string(HEURAP_INSPECT_MODULE_DIR) + "/libheurap_rules_" + fault + ".so";
}

// The arguments that name the test module's class and its two interfaces.
const std::vector<std::string> kOwnClass = {"--class",    "0x5ca1ab1e",  "--interface",
                                            "0x6a11e7e1", "--interface", "0x6a11e7e2"};

struct Inspected {
    ToolRun run;
    nlohmann::json document;
};

Inspected InspectJson(const std::string& module, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--inspect", "--format", "json"});
    Inspected inspected;
    inspected.run = RunToolOn(module, arguments);
    inspected.document = nlohmann::json::parse(inspected.run.out, nullptr, false);
    return inspected;
}

// "check subject" of every finding at `level`.
std::set<std::string> FindingsAt(const nlohmann::json& document, const std::string& level) {
    std::set<std::string> found;
    for (const nlohmann::json& finding : document.at("findings")) {
        if (finding.at("level") == level) {
            found.insert(finding.at("check").get<std::string>() + " " + finding.at("subject").get<std::string>());
        }
    }
    return found;
}

std::set<std::string> ChecksAt(const nlohmann::json& document, const std::string& level) {
    std::set<std::string> checks;
    for (const nlohmann::json& finding : document.at("findings")) {
        if (finding.at("level") == level) checks.insert(finding.at("check").get<std::string>());
    }
    return checks;
}

TEST(InspectTest, RealModuleKeepsEveryRuleAndShowsItsClass) {
    const Inspected inspected = InspectJson(RealModule(), {});
    ASSERT_EQ(inspected.run.status, 0) << inspected.run.out << inspected.run.err;
    ASSERT_FALSE(inspected.document.is_discarded()) << inspected.run.out;
    const nlohmann::json& document = inspected.document;
    EXPECT_EQ(FindingsAt(document, "fail"), std::set<std::string>());
    EXPECT_EQ(FindingsAt(document, "warn"), std::set<std::string>());
    EXPECT_EQ(document.at("outcome"), "passed");
    if (kReadsElf) {
        EXPECT_EQ(document.at("file").at("exports"),
                  nlohmann::json::array({"oruCanUnloadModule", "oruGetObjectFactory"}));
        EXPECT_EQ(document.at("file").at("machine"), sizeof(void*) == 8 ? "x86-64" : "i386");
        // The C library's symbols under the C library, by their version
        // requirement (one that no sanitizer's runtime takes over).
        bool from_libc = false;
        for (const nlohmann::json& group : document.at("file").at("undefined")) {
            for (const nlohmann::json& symbol : group.at("symbols")) {
                if (symbol == "pthread_mutexattr_settype") from_libc = group.at("library") == "libc.so.6";
            }
        }
        EXPECT_TRUE(from_libc) << document.at("file").at("undefined");
        EXPECT_NE(document.at("file").at("needed").dump().find("\"libc.so.6\""), std::string::npos);
    }
    // Every object of the class, with exactly the interfaces it answers.
    std::vector<std::string> objects;
    for (const nlohmann::json& object : document.at("objects")) {
        std::string line = object.at("name").get<std::string>() + ":";
        for (const nlohmann::json& interface : object.at("interfaces"))
            line += " " + interface.at("id").get<std::string>();
        objects.push_back(line);
    }
    EXPECT_EQ(objects, (std::vector<std::string>{
                           "factory object: 0x00000000 0x80077a33",
                           "object for 0x00000000: 0x00000000 0xf785f72c",
                           "service: 0x00000000 0x6906d2f3 0x6c5e6d58 0x85a13322",
                           "HTTP session: 0x00000000 0xae565ba6",
                           "mail session: 0x00000000 0x681d3c0a",
                           "object for 0xf785f72c: 0x00000000 0xf785f72c",
                       }));
    // Each rule held on every object it applies to.
    const std::set<std::string> passed = FindingsAt(document, "pass");
    for (const char* object : {"factory object", "service", "HTTP session", "mail session"}) {
        for (const char* rule : {"primary-interface", "identity", "refusal", "symmetric", "transitive",
                                 "reference-count", "one-reference", "null-out-pointer", "freed-at-zero"}) {
            EXPECT_EQ(passed.count(std::string(rule) + " " + object), 1u) << rule << " on the " << object;
        }
    }
    EXPECT_EQ(passed.count("can-unload module"), 1u);
    EXPECT_EQ(passed.count("unserved-class oruGetObjectFactory"), 1u);
}

TEST(InspectTest, TextListsEveryFindingAndTheCountAndNoForkAgrees) {
    const ToolRun text = RunToolOn(RealModule(), {"--inspect"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("  PASS identity, service: "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(" passed, 0 warnings, 0 failed, "), std::string::npos) << text.out;

    // In the tool's own process the findings are the same, in the same order.
    const Inspected forked = InspectJson(RealModule(), {});
    const Inspected in_process = InspectJson(RealModule(), {"--no-fork"});
    ASSERT_EQ(in_process.run.status, 0) << in_process.run.err;
    EXPECT_EQ(in_process.document.at("findings"), forked.document.at("findings"));
    EXPECT_EQ(in_process.document.at("objects"), forked.document.at("objects"));
}

TEST(InspectTest, ModuleOfAnotherClassPassesTheGenericRules) {
    const Inspected named = InspectJson(RuleModule("none"), kOwnClass);
    ASSERT_EQ(named.run.status, 0) << named.run.out << named.run.err;
    EXPECT_EQ(FindingsAt(named.document, "fail"), std::set<std::string>());
    EXPECT_EQ(FindingsAt(named.document, "warn"), std::set<std::string>());
    EXPECT_EQ(named.document.at("class"), "0x5ca1ab1e");
    // CreateInstance for 0, for each named interface; none of them reaches the
    // anti-phishing service.
    std::vector<std::string> objects;
    for (const nlohmann::json& object : named.document.at("objects")) objects.push_back(object.at("name"));
    EXPECT_EQ(objects, (std::vector<std::string>{"factory object", "object for 0x00000000", "object for 0x6a11e7e1",
                                                 "object for 0x6a11e7e2"}));
    EXPECT_EQ(named.document.at("objects").at(1).at("interfaces").size(), 3u);

    // Without its interface ids the object shows only IObject: a warning, not a failure.
    const Inspected unnamed = InspectJson(RuleModule("none"), {"--class", "0x5ca1ab1e"});
    EXPECT_EQ(unnamed.run.status, 0) << unnamed.run.out;
    EXPECT_EQ(FindingsAt(unnamed.document, "warn"), std::set<std::string>{"primary-interface object for 0x00000000"});

    // The anti-phishing class is not served there.
    const Inspected other = InspectJson(RuleModule("none"), {});
    EXPECT_EQ(other.run.status, 1);
    EXPECT_EQ(ChecksAt(other.document, "fail"), std::set<std::string>{"factory"});
}

struct BrokenRule {
    const char* fault;
    std::set<std::string> failed;      // the checks that must fail
    std::set<std::string> may_follow;  // checks the broken rule may break too
    bool file_rule;                    // found in the file (needs libelf)
    bool i386_only = false;            // a module only an i386 build can link
};

void PrintTo(const BrokenRule& rule, std::ostream* out) { *out << rule.fault; }

class InspectBrokenRuleTest : public ::testing::TestWithParam<BrokenRule> {};

TEST_P(InspectBrokenRuleTest, TheRuleFailsAndTheToolExitsOne) {
    const BrokenRule& rule = GetParam();
    if (rule.file_rule && !kReadsElf) GTEST_SKIP() << "this build reads no module file";
    if (rule.i386_only && !HEURAP_INSPECT_TEXT_RELOCATIONS) GTEST_SKIP() << "only an i386 build links this module";
    const Inspected inspected = InspectJson(RuleModule(rule.fault), kOwnClass);
    ASSERT_FALSE(inspected.document.is_discarded()) << inspected.run.out << inspected.run.err;
    EXPECT_EQ(inspected.run.status, 1) << inspected.run.out;
    const std::set<std::string> failed = ChecksAt(inspected.document, "fail");
    for (const std::string& check : rule.failed) EXPECT_EQ(failed.count(check), 1u) << check;
    for (const std::string& check : failed) {
        EXPECT_TRUE(rule.failed.count(check) + rule.may_follow.count(check) != 0) << check << " failed too";
    }
    EXPECT_EQ(inspected.document.at("outcome"), "failed");
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InspectBrokenRuleTest,
    // Another object's pointer for 0 has another count and other answers;
    // a symmetric relation broken breaks the transitive one; an object never
    // freed is also one a refused CreateInstance leaves behind.
    ::testing::Values(
        BrokenRule{"exported_helper", {"exports"}, {}, true},
        BrokenRule{"executable_stack", {"executable-stack"}, {}, true},
        BrokenRule{"primary_pointer", {"primary-interface"}, {"one-reference", "symmetric", "reference-count"}, false},
        BrokenRule{"asymmetric", {"symmetric"}, {"transitive"}, false},
        BrokenRule{"out_left_set", {"refusal"}, {}, false},
        BrokenRule{"count_old_value", {"reference-count"}, {}, false},
        BrokenRule{"not_freed", {"freed-at-zero"}, {"can-unload", "create-refusal"}, false},
        BrokenRule{"can_unload_early", {"can-unload"}, {}, false},
        BrokenRule{"text_relocations", {"text-relocations"}, {}, true, true}),
    [](const ::testing::TestParamInfo<BrokenRule>& info) { return std::string(info.param.fault); });

TEST(InspectTest, ACrashIsAFailureNamingTheCallWithEveryFindingBeforeIt) {
    const Inspected inspected = InspectJson(RuleModule("crashes"), kOwnClass);
    ASSERT_FALSE(inspected.document.is_discarded()) << inspected.run.out << inspected.run.err;
    EXPECT_EQ(inspected.run.status, 1);
    const nlohmann::json& findings = inspected.document.at("findings");
    ASSERT_FALSE(findings.empty());
    const nlohmann::json& last = findings.back();
    EXPECT_EQ(last.at("check"), "crash");
    EXPECT_EQ(last.at("reason").get<std::string>().rfind("signal 11 ", 0), 0u) << last;
    EXPECT_NE(last.at("reason").get<std::string>().find("during: QueryInterface on the object for 0x00000000"),
              std::string::npos)
        << last;
    // The factory object was checked whole before the crash.
    EXPECT_EQ(FindingsAt(inspected.document, "pass").count("freed-at-zero factory object"), 0u);
    EXPECT_EQ(FindingsAt(inspected.document, "pass").count("reference-count factory object"), 1u);
    EXPECT_EQ(FindingsAt(inspected.document, "pass").count("load module"), 1u);
}

TEST(InspectTest, BadCommandLinesExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"--class", "0x5ca1ab1e"},
        {"--interface", "1"},
        {"--inspect", "--check"},
        {"--inspect", "--format", "tap"},
        {"--inspect", "--sweep", "alloc"},
        {"--inspect", "--interface", "0xzz"},
        {"--inspect", "--class", "0x100000000"},
        {"--inspect", "--module", "/nonexistent/module.so"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2) << arguments.at(0) << " " << arguments.at(1);
        EXPECT_EQ(run.ErrorLines().size(), 1u) << run.err;
    }
    // A file that is no ELF file is a bad input, not a module that failed.
    if (kReadsElf) {
        const std::string text_file = std::string(HEURAP_SOURCE_DIR) + "/README.md";
        const ToolRun run = RunToolOn(text_file, {"--inspect"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.ErrorLines(), std::vector<std::string>{"heurap-host: cannot read the module " + text_file + ": " +
                                                             text_file + " is not an ELF file"});
    }
}

}  // namespace
}  // namespace tool_test
}  // namespace heurap
