// The call oracle holds a call to its rule: each case is one way a module
// can get a call wrong (the faults the road fuzzer must find: a session line
// at another level, another operation's name, a failing session operation, a
// line written twice, an error line on success) or right under a fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heurap_host/result_text.h"
#include "heurap_road/call_oracle.h"
#include "oru/result_codes.h"

namespace {

using heurap::host::CallFaults;
using heurap::host::CallRule;
using heurap::host::FailureSite;
using heurap::host::TraceMessage;

const heurap::host::GoldenLines& Golden() { return heurap::host::ModuleGoldenLines(); }

TraceMessage Line(const heurap::host::ExpectedLine& line) {
    return {line.level, {Golden().RequestedSize()}, line.text};
}

CallRule AddUrl() {
    CallRule rule;
    rule.lines = {Golden().SessionLine(Golden().mail_tag, "AddUrl")};
    rule.never_fails = true;
    return rule;
}

CallRule CreateService() {
    CallRule rule;
    rule.lines = {Golden().CreatingService(), Golden().ServiceCreated()};
    rule.site = FailureSite::ServiceCreation;
    return rule;
}

CallFaults OutOfMemory() {
    CallFaults faults;
    faults.allocation = true;
    return faults;
}

TEST(CallOracle, EachWrongCallIsNamedAndEachRightOnePasses) {
    const int kOom = oru::result::OutOfMemory;
    const TraceMessage creating = Line(Golden().CreatingService());
    const TraceMessage created = Line(Golden().ServiceCreated());
    TraceMessage add_url = Line(Golden().SessionLine(Golden().mail_tag, "AddUrl"));
    TraceMessage at_700 = add_url;
    at_700.level = 700;
    TraceMessage enlarged = add_url;
    enlarged.sizes.push_back(1046);
    const TraceMessage add_text = Line(Golden().SessionLine(Golden().mail_tag, "AddText"));
    const TraceMessage out_of_memory = {
        300, {534}, Golden().prefix + "CreateAntiPhishingService: Not enough memory std::bad_alloc"};
    const TraceMessage wrong_text = {300, {534}, Golden().prefix + "CreateAntiPhishingService: out of memory"};
    struct Case {
        const char* what;
        CallRule rule;
        CallFaults faults;
        int code;
        std::vector<TraceMessage> lines;
        bool holds;
    };
    const Case cases[] = {
        {"the golden line", AddUrl(), {}, 0, {add_url}, true},
        {"at level 700", AddUrl(), {}, 0, {at_700}, false},
        {"another operation's name", AddUrl(), {}, 0, {add_text}, false},
        {"a buffer enlarged", AddUrl(), {}, 0, {enlarged}, false},
        {"a line missing", AddUrl(), {}, 0, {}, false},
        {"a session operation failing", AddUrl(), {}, static_cast<int>(0x80000001u), {add_url}, false},
        {"... even under a fault", AddUrl(), OutOfMemory(), kOom, {add_url}, false},
        {"the service's two lines", CreateService(), {}, 0, {creating, created}, true},
        {"the level-600 line twice", CreateService(), {}, 0, {creating, created, created}, false},
        {"an error line on success", CreateService(), {}, 0, {creating, created, out_of_memory}, false},
        {"stopped by the fault, its line", CreateService(), OutOfMemory(), kOom, {creating, out_of_memory}, true},
        {"stopped before any line", CreateService(), OutOfMemory(), kOom, {}, true},
        {"the failure's text not the contract's", CreateService(), OutOfMemory(), kOom, {creating, wrong_text}, false},
        {"two failure lines", CreateService(), OutOfMemory(), kOom, {out_of_memory, out_of_memory}, false},
        {"a line out of order", CreateService(), OutOfMemory(), kOom, {created}, false},
        {"a code no fault explains", CreateService(), OutOfMemory(), oru::result::NoInterface, {}, false},
        {"a success under a fault, every line", CreateService(), OutOfMemory(), 0, {creating, created}, true},
    };
    for (const Case& c : cases) {
        const std::string difference = heurap::host::CheckCall(c.rule, Golden(), 800, c.faults, c.code, c.lines).Text();
        EXPECT_EQ(difference.empty(), c.holds) << c.what << ": " << difference;
    }
}

TEST(CallOracle, TheHostsLevelDecidesWhichLinesAreDue) {
    // At 650 the host declines the level-700 line: the level-600 one alone is due.
    const std::vector<TraceMessage> created = {Line(Golden().ServiceCreated())};
    const std::vector<TraceMessage> both = {Line(Golden().CreatingService()), Line(Golden().ServiceCreated())};
    EXPECT_TRUE(heurap::host::CheckCall(CreateService(), Golden(), 650, {}, 0, created).empty());
    EXPECT_FALSE(heurap::host::CheckCall(CreateService(), Golden(), 650, {}, 0, both).empty());
    EXPECT_FALSE(heurap::host::CheckCall(CreateService(), Golden(), 800, {}, 0, created).empty());
}

TEST(CallOracle, ADifferenceKeepsWhatItGotApartFromWhatWasDue) {
    // The due line is the level-700 one; the level-600 line came first.
    const heurap::host::Finding line =
        heurap::host::CheckCall(CreateService(), Golden(), 800, {}, 0, {Line(Golden().ServiceCreated())});
    EXPECT_EQ(line.got.rfind("line [600] ", 0), 0u) << line.got;
    EXPECT_EQ(line.expected.rfind("[700] ", 0), 0u) << line.expected;
    EXPECT_EQ(line.Text(), line.got + ", expected " + line.expected);

    const heurap::host::Finding result =
        heurap::host::CheckCall(CreateService(), Golden(), 800, {}, oru::result::NoInterface, {});
    EXPECT_EQ(result.got, "returned " + heurap::host::ResultText(oru::result::NoInterface));
    EXPECT_EQ(result.expected, heurap::host::ResultText(0));

    // A line where none is due has nothing of its kind expected.
    const std::vector<TraceMessage> extra = {Line(Golden().CreatingService()), Line(Golden().ServiceCreated()),
                                             Line(Golden().ServiceCreated())};
    const heurap::host::Finding unexpected = heurap::host::CheckCall(CreateService(), Golden(), 800, {}, 0, extra);
    EXPECT_EQ(unexpected.got.rfind("unexpected line [600] ", 0), 0u) << unexpected.got;
    EXPECT_EQ(unexpected.expected, "");
    EXPECT_EQ(unexpected.Expected(), "nothing of the kind");
}

}  // namespace
