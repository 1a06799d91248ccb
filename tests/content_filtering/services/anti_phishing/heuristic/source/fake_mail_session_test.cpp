/*
 * Puts the stub mail session's eight operations through the checks of return value, trace line and
 * untouched records. Tests on the fixture use a session made by the service and share its host,
 * whose tracer and IIO object count what reaches them. A table of calls with mostly null arguments
 * drives the line, declined level and missing tracer tests, while the others pass real or
 * unreadable arguments by hand. The last two tests build the session themselves, so that they
 * choose the locator and tracer under it.
 */
#include "content_filtering/services/anti_phishing/heuristic/source/fake_mail_session.h"

#include <gtest/gtest.h>

#include <functional>

#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"
#include "tests/content_filtering/services/anti_phishing/heuristic/source/service_fixture.h"

namespace {

using cf::services::anti_phishing::heuristic::FakeMailSession;
using service_test::ByteWatchingTracer;
using service_test::SentinelRecord;
using service_test::Unreadable;

struct MailCall {
    // Appended directly to "heurap.fk.mail" to form the expected line, so it must match the
    // operation's traced name exactly.
    const char* name;
    std::function<int(IMailSession&)> call;
};

// Null IIO objects and null texts are accepted like any others.
const MailCall kMailCalls[] = {
    {"AddText", [](IMailSession& s) { return s.AddText(nullptr); }},
    {"AddImage", [](IMailSession& s) { return s.AddImage(nullptr); }},
    {"AddAttachment", [](IMailSession& s) { return s.AddAttachment(nullptr, nullptr, nullptr); }},
    {"AddUrl",
     [](IMailSession& s) {
         UrlInfo info;
         return s.AddUrl(nullptr, info);
     }},
    {"SetObjectOrigin", [](IMailSession& s) { return s.SetObjectOrigin(nullptr); }},
    {"SetMessageSubject", [](IMailSession& s) { return s.SetMessageSubject(""); }},
    {"GetVerdict",
     [](IMailSession& s) {
         Verdict verdict;
         return s.GetVerdict(verdict);
     }},
    {"GetHeuristicVerdictInfo",
     [](IMailSession& s) {
         HeuristicVerdictInfo info{false};
         return s.GetHeuristicVerdictInfo(info);
     }},
};

class FakeMailSessionTest : public service_test::ServiceFixture {};

// The mail tag has no separator: "heurap.fk.mailAddUrl (fake)" is the line.
TEST_F(FakeMailSessionTest, EveryOperationWritesItsLineOnceAtDebug) {
    const oru::objptr_t<IMailSession> session = NewMailSession();
    ASSERT_TRUE(session);
    for (const MailCall& row : kMailCalls) {
        SCOPED_TRACE(row.name);
        host.tracer.ClearRecords();
        EXPECT_EQ(row.call(*session.get()), 0);
        // An ASSERT that fails inside this helper ends only the helper, so the remaining rows
        // still run and SCOPED_TRACE tells which one failed.
        ExpectOneDebugLine(road::kPrefix + "heurap.fk.mail" + row.name + " (fake)");
    }
}

TEST_F(FakeMailSessionTest, DeclinedDebugLevelAsksOnceWritesNothingAndSucceeds) {
    const oru::objptr_t<IMailSession> session = NewMailSession();
    ASSERT_TRUE(session);
    // The operations trace at 800, so a maximum of 700 makes the tracer refuse them.
    host.tracer.SetMaxLevel(700);
    for (const MailCall& row : kMailCalls) {
        SCOPED_TRACE(row.name);
        host.tracer.ClearRecords();
        EXPECT_EQ(row.call(*session.get()), 0);
        ExpectOneDeclinedRequest();
    }
}

TEST_F(FakeMailSessionTest, TextAfterVerdictIsAcceptedAndIoIsNeverTouched) {
    const oru::objptr_t<IMailSession> session = NewMailSession();
    ASSERT_TRUE(session);
    Verdict verdict;
    UrlInfo url;
    // The verdict is asked for first on purpose: the four additions after it must still return 0
    // and write their lines.
    EXPECT_EQ(session->GetVerdict(verdict), 0);
    EXPECT_EQ(session->AddText(&host.io), 0);
    EXPECT_EQ(session->AddImage(&host.io), 0);
    EXPECT_EQ(session->AddAttachment("a.pdf", "application/pdf", &host.io), 0);
    EXPECT_EQ(session->AddUrl("http://example.test/", url), 0);
    EXPECT_EQ(host.io.Calls(), 0u);
    // SetUp gave this same object to the service, so zero means that neither the service nor the
    // session holds a reference to it now.
    EXPECT_EQ(host.io.References(), 0);
    // One verdict request and four additions.
    EXPECT_EQ(host.tracer.MessageCount(), 5u);
}

TEST_F(FakeMailSessionTest, RecordsChangeOnlyTheLeadingFlag) {
    const oru::objptr_t<IMailSession> session = NewMailSession();
    ASSERT_TRUE(session);
    SentinelRecord<HeuristicVerdictInfo> info;
    EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info.FirstChanged(1), info.kBytes);

    SentinelRecord<Verdict> verdict;
    EXPECT_EQ(session->GetVerdict(verdict.record()), 0);
    EXPECT_EQ(verdict.FirstChanged(), verdict.kBytes);

    SentinelRecord<UrlInfo> url;
    EXPECT_EQ(session->AddUrl("http://example.test/", url.record()), 0);
    // AddUrl receives this record by reference, and the scan starts at byte 0 because here not
    // even a leading flag may change.
    EXPECT_EQ(url.FirstChanged(), url.kBytes);
}

TEST(FakeMailSessionWithoutTracer, SetsTheFlagAndSucceeds) {
    heurap::host::Host host;
    // Set before the session exists, so the lookup reports success yet hands back null. The
    // session has to test the pointer and not just the result code.
    host.locator.SetAnswer(oru::ITracer::IID, heurap::host::LookupAnswer::SucceedWithNull);
    {
        const oru::objptr_t<IMailSession> session(new FakeMailSession(
            &host.locator, {}, oru::types::string16_t(FakeMailSession::kTag)));
        for (const MailCall& row : kMailCalls) EXPECT_EQ(row.call(*session.get()), 0) << row.name;
        SentinelRecord<HeuristicVerdictInfo> info;
        EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
        EXPECT_EQ(info[0], 1);
        EXPECT_EQ(info.FirstChanged(1), info.kBytes);
    }
    EXPECT_EQ(host.tracer.CallCount(), 0u);
    EXPECT_EQ(host.Counts(), heurap::host::HostCounts());
}

// The flag is already set when the line is begun, and no argument is read:
// texts and IIO objects may point anywhere.
TEST(FakeMailSessionInputs, FlagComesFirstAndNoInputIsRead) {
    heurap::host::Allocator allocator;
    SentinelRecord<HeuristicVerdictInfo> info;
    // Watches the record's first byte, which holds the sentinel 0xa5 until the flag is set. The
    // record is declared before the tracer and so outlives it.
    ByteWatchingTracer tracer(reinterpret_cast<const unsigned char*>(&info.record()));
    heurap::host::ServiceLocator locator(&allocator, &tracer);
    {
        const oru::objptr_t<IMailSession> session(
            new FakeMailSession(&locator, {}, oru::types::string16_t(FakeMailSession::kTag)));
        EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
        // Unreadable returns a pointer to const, hence the cast. The address is 8, so a virtual
        // call through it, even one that only counts references, would fault.
        oru::IIO* const io = const_cast<oru::IIO*>(Unreadable<oru::IIO>());
        const char* const text = Unreadable<char>();
        UrlInfo url;
        EXPECT_EQ(session->AddText(io), 0);
        EXPECT_EQ(session->AddImage(io), 0);
        EXPECT_EQ(session->AddAttachment(text, text, io), 0);
        EXPECT_EQ(session->AddUrl(text, url), 0);
        EXPECT_EQ(session->SetObjectOrigin(text), 0);
        EXPECT_EQ(session->SetMessageSubject(text), 0);
    }
    // GetHeuristicVerdictInfo plus the six calls with unreadable arguments make 7. Entry 0 belongs
    // to the first call, where a flag set too late would still show 0xa5.
    ASSERT_EQ(tracer.seen.size(), 7u);
    EXPECT_EQ(tracer.seen[0], 1);
    EXPECT_EQ(info.FirstChanged(1), info.kBytes);
    // Read once the inner scope has dropped the session, when no allocator reference may remain.
    EXPECT_EQ(allocator.References(), 0);
}

}  // namespace
