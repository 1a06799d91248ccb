// Both stub sessions, HTTP and mail, made by the service as a host makes
// them: every operation writes its one line at debug level (or asks once and
// succeeds when the host declines), in any order; only the leading flag of
// the heuristic verdict is ever written, before the line; no input is read,
// and an IIO object is never touched.
#include "content_filtering/services/anti_phishing/heuristic/source/fake_session.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "content_filtering/services/anti_phishing/heuristic/source/fake_http_session.h"
#include "content_filtering/services/anti_phishing/heuristic/source/fake_mail_session.h"
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"
#include "tests/content_filtering/services/anti_phishing/heuristic/source/service_fixture.h"

namespace {

using cf::services::anti_phishing::heuristic::FakeHttpSession;
using cf::services::anti_phishing::heuristic::FakeMailSession;
using service_test::SentinelRecord;
using service_test::Unreadable;

// What the operations are given: all null, usable values, or pointers that
// must never be read.
struct Inputs {
    oru::IIO* io;
    const char* text;
    const unsigned char* bytes;
    std::size_t size;
};

constexpr Inputs kNullInputs{nullptr, nullptr, nullptr, 0};

template <class Session>
struct Call {
    const char* name;
    int (*call)(Session& session, const Inputs& inputs);
};

int CallGetVerdict(IHttpSession& s, const Inputs&) {
    Verdict verdict;
    return s.GetVerdict(verdict);
}
int CallGetVerdict(IMailSession& s, const Inputs&) {
    Verdict verdict;
    return s.GetVerdict(verdict);
}
template <class Session>
int CallGetHeuristicVerdictInfo(Session& s, const Inputs&) {
    HeuristicVerdictInfo info{false};
    return s.GetHeuristicVerdictInfo(info);
}

struct HttpKind {
    using Interface = IHttpSession;
    using Session = FakeHttpSession;
    static constexpr const char* kTag = "heurap.fk.http: ";

    static std::vector<Call<IHttpSession>> Calls() {
        return {
            {"AppendHtml",
             [](IHttpSession& s, const Inputs& in) {
                 return s.AppendHtml(oru::types::range_t<const unsigned char*>{in.bytes, in.bytes + in.size});
             }},
            {"GetVerdict", [](IHttpSession& s, const Inputs& in) { return CallGetVerdict(s, in); }},
            {"GetHeuristicVerdictInfo", &CallGetHeuristicVerdictInfo<IHttpSession>},
        };
    }
};

struct MailKind {
    using Interface = IMailSession;
    using Session = FakeMailSession;
    // No separator: "heurap.fk.mailAddUrl (fake)" is the line.
    static constexpr const char* kTag = "heurap.fk.mail";

    static std::vector<Call<IMailSession>> Calls() {
        return {
            {"AddText", [](IMailSession& s, const Inputs& in) { return s.AddText(in.io); }},
            {"AddImage", [](IMailSession& s, const Inputs& in) { return s.AddImage(in.io); }},
            {"AddAttachment",
             [](IMailSession& s, const Inputs& in) { return s.AddAttachment(in.text, in.text, in.io); }},
            {"AddUrl",
             [](IMailSession& s, const Inputs& in) {
                 UrlInfo info;
                 return s.AddUrl(in.text, info);
             }},
            {"SetObjectOrigin", [](IMailSession& s, const Inputs& in) { return s.SetObjectOrigin(in.text); }},
            {"SetMessageSubject", [](IMailSession& s, const Inputs& in) { return s.SetMessageSubject(in.text); }},
            {"GetVerdict", [](IMailSession& s, const Inputs& in) { return CallGetVerdict(s, in); }},
            {"GetHeuristicVerdictInfo", &CallGetHeuristicVerdictInfo<IMailSession>},
        };
    }
};

template <class Kind>
class FakeSessionTest : public service_test::ServiceFixture {
protected:
    oru::objptr_t<typename Kind::Interface> NewSession() {
        if constexpr (std::is_same<Kind, HttpKind>::value)
            return NewHttpSession();
        else
            return NewMailSession();
    }
};

using Kinds = ::testing::Types<HttpKind, MailKind>;

class KindNames {
public:
    template <class Kind>
    static std::string GetName(int) {
        return std::is_same<Kind, HttpKind>::value ? "Http" : "Mail";
    }
};

TYPED_TEST_SUITE(FakeSessionTest, Kinds, KindNames);

TYPED_TEST(FakeSessionTest, EveryOperationWritesItsLineOnceAtDebug) {
    const auto session = this->NewSession();
    ASSERT_TRUE(session);
    for (const auto& row : TypeParam::Calls()) {
        SCOPED_TRACE(row.name);
        this->host.tracer.ClearRecords();
        EXPECT_EQ(row.call(*session.get(), kNullInputs), 0);
        this->ExpectOneDebugLine(road::kPrefix + TypeParam::kTag + row.name + " (fake)");
    }
}

TYPED_TEST(FakeSessionTest, DeclinedDebugLevelAsksOnceWritesNothingAndSucceeds) {
    const auto session = this->NewSession();
    ASSERT_TRUE(session);
    this->host.tracer.SetMaxLevel(700);
    for (const auto& row : TypeParam::Calls()) {
        SCOPED_TRACE(row.name);
        this->host.tracer.ClearRecords();
        EXPECT_EQ(row.call(*session.get(), kNullInputs), 0);
        this->ExpectOneDeclinedRequest();
    }
}

// In reverse order and twice, with real inputs: each call still writes its
// line, and the host's IIO object is neither called nor referenced.
TYPED_TEST(FakeSessionTest, OperationsAcceptAnyOrderAndRepetitionAndNeverTouchTheIo) {
    const auto session = this->NewSession();
    ASSERT_TRUE(session);
    static const unsigned char page[] = "<form></form>";
    const Inputs inputs{&this->host.io, "http://example.test/", page, sizeof page - 1};
    const auto calls = TypeParam::Calls();
    for (int round = 0; round < 2; ++round)
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            EXPECT_EQ(it->call(*session.get(), inputs), 0) << it->name;
    EXPECT_EQ(this->host.tracer.MessageCount(), 2 * calls.size());
    EXPECT_EQ(this->host.io.Calls(), 0u);
    EXPECT_EQ(this->host.io.References(), 0);
}

// Only the leading flag of HeuristicVerdictInfo is ever written; the verdict
// record (and a mail session's URL record) is left byte for byte.
TYPED_TEST(FakeSessionTest, RecordsChangeOnlyTheLeadingFlag) {
    const auto session = this->NewSession();
    ASSERT_TRUE(session);
    SentinelRecord<HeuristicVerdictInfo> info;
    EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
    EXPECT_EQ(info[0], 1);
    EXPECT_EQ(info.FirstChanged(1), info.kBytes);

    SentinelRecord<Verdict> verdict;
    EXPECT_EQ(session->GetVerdict(verdict.record()), 0);
    EXPECT_EQ(verdict.FirstChanged(), verdict.kBytes);

    if constexpr (std::is_same<TypeParam, MailKind>::value) {
        SentinelRecord<UrlInfo> url;
        EXPECT_EQ(session->AddUrl("http://example.test/", url.record()), 0);
        EXPECT_EQ(url.FirstChanged(), url.kBytes);
    }
}

// Sessions made directly over a host of their own, without the service.
template <class Kind>
class FakeSessionAloneTest : public ::testing::Test {
protected:
    static oru::objptr_t<typename Kind::Interface> Make(oru::IServiceLocator* locator) {
        using Session = typename Kind::Session;
        return oru::objptr_t<typename Kind::Interface>(new Session(locator, {}, oru::types::string16_t(Session::kTag)));
    }
};

TYPED_TEST_SUITE(FakeSessionAloneTest, Kinds, KindNames);

// A session whose locator answers the tracer lookup with no tracer runs
// silently and still sets the flag.
TYPED_TEST(FakeSessionAloneTest, WithoutATracerSetsTheFlagAndSucceeds) {
    heurap::host::Host host;
    host.locator.SetAnswer(oru::ITracer::IID, heurap::host::LookupAnswer::SucceedWithNull);
    {
        const auto session = this->Make(&host.locator);
        for (const auto& row : TypeParam::Calls()) EXPECT_EQ(row.call(*session.get(), kNullInputs), 0) << row.name;
        SentinelRecord<HeuristicVerdictInfo> info;
        EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
        EXPECT_EQ(info[0], 1);
        EXPECT_EQ(info.FirstChanged(1), info.kBytes);
    }
    EXPECT_EQ(host.tracer.CallCount(), 0u);
    EXPECT_EQ(host.Counts(), heurap::host::HostCounts());
}

// The flag is already set when the line is written, and no argument is read:
// texts, pages and IIO objects may point anywhere.
TYPED_TEST(FakeSessionAloneTest, FlagComesFirstAndNoInputIsRead) {
    heurap::host::Host host;
    SentinelRecord<HeuristicVerdictInfo> info;
    std::vector<unsigned char> seen;
    host.tracer.SetObserver([&](const heurap::host::TraceMessage&) { seen.push_back(info[0]); });
    const Inputs unreadable{const_cast<oru::IIO*>(Unreadable<oru::IIO>()), Unreadable<char>(),
                            Unreadable<unsigned char>(), 4096};
    const auto calls = TypeParam::Calls();
    {
        const auto session = this->Make(&host.locator);
        EXPECT_EQ(session->GetHeuristicVerdictInfo(info.record()), 0);
        for (const auto& row : calls) EXPECT_EQ(row.call(*session.get(), unreadable), 0) << row.name;
    }
    host.tracer.SetObserver({});
    ASSERT_EQ(seen.size(), 1 + calls.size());
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(info.FirstChanged(1), info.kBytes);
    EXPECT_EQ(host.Counts(), heurap::host::HostCounts());
}

}  // namespace
