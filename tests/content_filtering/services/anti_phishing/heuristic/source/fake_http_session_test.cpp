/*
 * Drives the stub HTTP session's three operations and checks that they return 0, leave one trace
 * line apiece and write nothing but the leading flag byte of the heuristic verdict. The fixture
 * tests get their session from the service after SetUp has cleared the tracer, and walk one shared
 * table of calls. The last two tests construct the session directly over a locator, which lets
 * them remove the tracer or watch the flag while a line is made.
 */
#include "content_filtering/services/anti_phishing/heuristic/source/fake_http_session.h"

#include <gtest/gtest.h>

#include <functional>

#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"
#include "tests/content_filtering/services/anti_phishing/heuristic/source/service_fixture.h"

namespace {

using cf::services::anti_phishing::heuristic::FakeHttpSession;
using service_test::ByteWatchingTracer;
using service_test::SentinelRecord;
using service_test::Unreadable;

struct HttpCall {
    // Part of the expected trace text as well as the failure label: the first row must yield the
    // prefix followed by "heurap.fk.http: AppendHtml (fake)".
    const char* name;
    std::function<int(IHttpSession&)> call;
};

const HttpCall kHttpCalls[] = {
    {"AppendHtml",
     [](IHttpSession& s) { return s.AppendHtml(oru::types::range_t<const unsigned char*>{nullptr, nullptr}); }},
    {"GetVerdict",
     [](IHttpSession& s) {
         Verdict verdict;
         return s.GetVerdict(verdict);
     }},
    {"GetHeuristicVerdictInfo",
     [](IHttpSession& s) {
         HeuristicVerdictInfo info{false};
         return s.GetHeuristicVerdictInfo(info);
     }},
};

class FakeHttpSessionTest : public service_test::ServiceFixture {};

TEST_F(FakeHttpSessionTest, EveryOperationWritesItsLineOnceAtDebug) {
    const oru::objptr_t<IHttpSession> session = NewHttpSession();
    ASSERT_TRUE(session);
    for (const HttpCall& row : kHttpCalls) {
        SCOPED_TRACE(row.name);
        // ExpectOneDebugLine wants exactly one message and two tracer calls, so without this the
        // second row would also count the first row's.
        host.tracer.ClearRecords();
        EXPECT_EQ(row.call(*session.get()), 0);
        ExpectOneDebugLine(road::kPrefix + "heurap.fk.http: " + row.name + " (fake)");
    }
}

TEST_F(FakeHttpSessionTest, DeclinedDebugLevelAsksOnceWritesNothingAndSucceeds) {
    const oru::objptr_t<IHttpSession> session = NewHttpSession();
    ASSERT_TRUE(session);
    // Below the 800 that the operations ask for, so each row must leave a single refused Prepare
    // and still return 0.
    host.tracer.SetMaxLevel(700);
    for (const HttpCall& row : kHttpCalls) {
        SCOPED_TRACE(row.name);
        host.tracer.ClearRecords();
        EXPECT_EQ(row.call(*session.get()), 0);
        ExpectOneDeclinedRequest();
    }
}

TEST_F(FakeHttpSessionTest, OperationsAcceptAnyOrderAndRepetition) {
    const oru::objptr_t<IHttpSession> session = NewHttpSession();
    ASSERT_TRUE(session);
    for (int round = 0; round < 2; ++round)
        for (auto it = std::rbegin(kHttpCalls); it != std::rend(kHttpCalls); ++it)
            EXPECT_EQ(it->call(*session.get()), 0) << it->name;
    // Two rounds over three rows give 6. The count runs from the clearing in SetUp, so creating
    // the session must add no message.
    EXPECT_EQ(host.tracer.MessageCount(), 6u);
}

// Only the leading flag of HeuristicVerdictInfo is ever written; the verdict
// record is left byte for byte.
TEST_F(FakeHttpSessionTest, VerdictRecordsChangeOnlyTheLeadingFlag) {
    const oru::objptr_t<IHttpSession> session = NewHttpSession();
    ASSERT_TRUE(session);
    SentinelRecord<HeuristicVerdictInfo> info;
    EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
    // The block was filled with 0xa5, so a 1 here comes from the call. The scan from byte 1
    // returns kBytes (64) when nothing else changed.
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info.FirstChanged(1), info.kBytes);

    SentinelRecord<Verdict> verdict;
    EXPECT_EQ(session->GetVerdict(verdict.record()), 0);
    EXPECT_EQ(verdict.FirstChanged(), verdict.kBytes);
}

// A session whose locator answers the tracer lookup with no tracer runs
// silently and still sets the flag.
TEST(FakeHttpSessionWithoutTracer, SetsTheFlagAndSucceeds) {
    heurap::host::Host host;
    host.locator.SetAnswer(oru::ITracer::IID, heurap::host::LookupAnswer::SucceedWithNull);
    {
        const oru::objptr_t<IHttpSession> session(new FakeHttpSession(
            &host.locator, {}, oru::types::string16_t(FakeHttpSession::kTag)));
        for (const HttpCall& row : kHttpCalls) EXPECT_EQ(row.call(*session.get()), 0) << row.name;
        SentinelRecord<HeuristicVerdictInfo> info;
        EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
        EXPECT_EQ(info[0], 1);
        EXPECT_EQ(info.FirstChanged(1), info.kBytes);
    }
    EXPECT_EQ(host.tracer.CallCount(), 0u);
    // Compared after the inner scope has dropped its session pointer, so a reference the live
    // session needs is not counted.
    EXPECT_EQ(host.Counts(), heurap::host::HostCounts());
}

// The flag is already set when the line is begun, and no argument is read:
// the page range may point anywhere.
TEST(FakeHttpSessionInputs, FlagComesFirstAndNoInputIsRead) {
    heurap::host::Allocator allocator;
    SentinelRecord<HeuristicVerdictInfo> info;
    ByteWatchingTracer tracer(reinterpret_cast<const unsigned char*>(&info.record()));
    heurap::host::ServiceLocator locator(&allocator, &tracer);
    {
        const oru::objptr_t<IHttpSession> session(
            new FakeHttpSession(&locator, {}, oru::types::string16_t(FakeHttpSession::kTag)));
        EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
        // The range runs from address 8 to 4104. It is not empty, so code that walked it would
        // fault instead of skipping it.
        const oru::types::range_t<const unsigned char*> html{Unreadable<unsigned char>(),
                                                             Unreadable<unsigned char>() + 4096};
        EXPECT_EQ(session->AppendHtml(html), 0);
    }
    ASSERT_EQ(tracer.seen.size(), 2u);
    EXPECT_EQ(tracer.seen[0], 1);
    EXPECT_EQ(info.FirstChanged(1), info.kBytes);
    EXPECT_EQ(allocator.References(), 0);
}

}  // namespace
