// The stub service as a host sees it: its interfaces from each of its
// pointers, its two session factories, sessions of their own that outlive
// the service, argument checks, and the DKIM answer.
#include "content_filtering/services/anti_phishing/heuristic/source/fake_anti_phishing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/content_filtering/services/anti_phishing/heuristic/source/service_fixture.h"

namespace {

using road::Sentinel;

// Adds a way to read reference counts to the fixture, which supplies the host, the factory, the
// service and the session helpers used below.
class FakeAntiPhishingTest : public service_test::ServiceFixture {
protected:
    // The count of the object behind `object`, read through one AddRef and
    // Release pair.
    static int CountOf(oru::IObject* object) {
        // AddRef returns the count after its own increment: an object held three times answers 4,
        // so 3 is reported. The Release that follows restores the count.
        const int count = object->AddRef() - 1;
        object->Release();
        return count;
    }
};

// Every interface pointer of the service answers the same four ids with the
// same pointers, and all of them share one count.
TEST_F(FakeAntiPhishingTest, QueryInterfaceAnswersFromEachOfItsPointers) {
    // These two hold references of their own to the service for the whole test, so they are part
    // of the baseline count taken further down.
    oru::objptr_t<IHttpSessionFactory> http;
    oru::objptr_t<IMailSessionFactory> mail;
    ASSERT_EQ(service->GetHttpSessionFactory(http.put()), 0);
    ASSERT_EQ(service->GetMailSessionFactory(mail.put()), 0);

    struct Expected {
        unsigned iid;
        void* pointer;
    };
    // The pointers are compared as void*, so each id must give the address of its own interface,
    // not merely some pointer into the object. Id 0 shares the address of IAntiPhishingService.
    const Expected answers[] = {
        {0u, service.get()},
        {IAntiPhishingService::IID, service.get()},
        {IHttpSessionFactory::IID, http.get()},
        {IMailSessionFactory::IID, mail.get()},
    };
    oru::IObject* const askers[] = {service.get(), http.get(), mail.get()};
    const int count = CountOf(service.get());
    for (oru::IObject* asker : askers) {
        for (const Expected& answer : answers) {
            SCOPED_TRACE(::testing::Message() << "asker " << asker << " iid " << std::hex << answer.iid);
            void* out = nullptr;
            ASSERT_EQ(asker->QueryInterface(answer.iid, &out), 0);
            EXPECT_EQ(out, answer.pointer);
            // Each successful answer carries one new reference, seen on the service whichever
            // pointer was asked. It is released at once, so every round starts from the same
            // baseline.
            EXPECT_EQ(CountOf(service.get()), count + 1);
            static_cast<oru::IObject*>(out)->Release();
        }
        // IHttpSession belongs to the sessions, not to the service. The refusal must leave the out
        // value alone, which a non-null start value can show and a null one could not.
        void* out = Sentinel<void>();
        EXPECT_EQ(asker->QueryInterface(IHttpSession::IID, &out), static_cast<int>(0x80000001u));
        EXPECT_EQ(out, Sentinel<void>());
        EXPECT_EQ(CountOf(service.get()), count);
    }
    // AddRef through one pointer and Release through another balance.
    http->AddRef();
    // This gives back the reference just taken through http, not the one the mail pointer owns;
    // both smart pointers still release once each at the end of the scope.
    mail->Release();
    EXPECT_EQ(CountOf(service.get()), count);
}

TEST_F(FakeAntiPhishingTest, GettersReturnTheSamePointerAndCountEachCall) {
    const int count = CountOf(service.get());
    IHttpSessionFactory* http[2] = {};
    IMailSessionFactory* mail[2] = {};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(service->GetHttpSessionFactory(&http[i]), 0);
        ASSERT_EQ(service->GetMailSessionFactory(&mail[i]), 0);
    }
    EXPECT_EQ(http[0], http[1]);
    EXPECT_EQ(mail[0], mail[1]);
    // Two getters called twice each make four references. The pointers are raw, so the loop below
    // has to return every one by hand.
    EXPECT_EQ(CountOf(service.get()), count + 4);
    for (int i = 0; i < 2; ++i) {
        http[i]->Release();
        mail[i]->Release();
    }
    EXPECT_EQ(CountOf(service.get()), count);
    EXPECT_EQ(host.tracer.MessageCount(), 0u);
}

// Sessions and their tags live on the process heap: the host allocator
// gives no block for them.
TEST_F(FakeAntiPhishingTest, SessionsAreDistinctEachWithItsOwnCount) {
    const std::size_t host_blocks = host.Counts().live_blocks;
    // The call count is kept beside the live blocks because a block taken and given back during
    // creation would leave the live number unchanged.
    const std::size_t host_allocations = host.allocator.AllocateCalls();
    const oru::objptr_t<IHttpSession> first = NewHttpSession();
    const oru::objptr_t<IHttpSession> second = NewHttpSession();
    const oru::objptr_t<IMailSession> third = NewMailSession();
    const oru::objptr_t<IMailSession> fourth = NewMailSession();
    ASSERT_TRUE(first && second && third && fourth);
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(third.get(), fourth.get());
    // The casts give the two session types a common element type for the list. A count of 1 means
    // the smart pointer holds the only reference, so nothing else keeps a new session alive.
    for (oru::IObject* session : {static_cast<oru::IObject*>(first.get()), static_cast<oru::IObject*>(second.get()),
                                  static_cast<oru::IObject*>(third.get()), static_cast<oru::IObject*>(fourth.get())})
        EXPECT_EQ(CountOf(session), 1);
    EXPECT_EQ(host.Counts().live_blocks, host_blocks);
    EXPECT_EQ(host.allocator.AllocateCalls(), host_allocations);
    EXPECT_EQ(host.tracer.MessageCount(), 0u);
}

TEST_F(FakeAntiPhishingTest, CreationOverwritesTheOutValueAndIgnoresTheSource) {
    oru::objptr_t<IHttpSessionFactory> http;
    ASSERT_EQ(service->GetHttpSessionFactory(http.put()), 0);
    // The out value starts as a non-null pointer to no real object. Creation does not refuse it,
    // unlike the factory's CreateAntiPhishingService, which rejects a service pointer that is
    // already set.
    IHttpSession* session = Sentinel<IHttpSession>();
    ASSERT_EQ(
        http->CreateSessionWithExternalDataSource(AnalysisOptions(), nullptr, HttpSessionParams(), nullptr, &session),
        0);
    // Stops the test before the calls below would go through the sentinel.
    ASSERT_NE(session, Sentinel<IHttpSession>());
    // An empty range, given as two null pointers, is accepted and still writes its line. That is
    // the one message counted at the end, so the creation itself wrote none.
    EXPECT_EQ(session->AppendHtml(oru::types::range_t<const unsigned char*>{nullptr, nullptr}), 0);
    session->Release();
    EXPECT_EQ(host.tracer.MessageCount(), 1u);
}

// A null out-pointer is refused before anything is created or referenced.
TEST_F(FakeAntiPhishingTest, NullOutPointersAreInvalidArguments) {
    oru::objptr_t<IHttpSessionFactory> http;
    oru::objptr_t<IMailSessionFactory> mail;
    ASSERT_EQ(service->GetHttpSessionFactory(http.put()), 0);
    ASSERT_EQ(service->GetMailSessionFactory(mail.put()), 0);
    // The baselines are taken once both factories are held, so any change after this point comes
    // from the refused calls.
    const int count = CountOf(service.get());
    const int live = LiveObjects();
    const heurap::host::HostCounts before = host.Counts();

    // Wrapping the calls lets methods with different signatures share one check. Only the
    // out-pointer matters here: the other null arguments are also passed by the creation tests
    // that succeed.
    const std::function<int()> calls[] = {
        [&] { return service->GetHttpSessionFactory(nullptr); },
        [&] { return service->GetMailSessionFactory(nullptr); },
        [&] { return http->CreateSession(AnalysisOptions(), nullptr, HttpSessionParams(), nullptr); },
        [&] {
            return http->CreateSessionWithExternalDataSource(AnalysisOptions(), nullptr, HttpSessionParams(), nullptr,
                                                             nullptr);
        },
        [&] { return mail->CreateSession(AnalysisOptions(), nullptr); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), static_cast<int>(0x80000046u));
    EXPECT_EQ(CountOf(service.get()), count);
    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(host.Counts(), before);
    // CallCount is stricter than MessageCount: it also counts a request for a buffer that never
    // became a message.
    EXPECT_EQ(host.tracer.CallCount(), 0u);
}

// The session's allocator lookup goes through the locator wrapper to the
// host; its failure comes back unchanged, without a line and without a
// session.
TEST_F(FakeAntiPhishingTest, AllocatorLookupFailureIsTheHostsResult) {
    // Both session factories are fetched while lookups are still served, so the failure set below
    // can only meet the creation of a session.
    oru::objptr_t<IHttpSessionFactory> http;
    oru::objptr_t<IMailSessionFactory> mail;
    ASSERT_EQ(service->GetHttpSessionFactory(http.put()), 0);
    ASSERT_EQ(service->GetMailSessionFactory(mail.put()), 0);
    const int live = LiveObjects();
    const heurap::host::HostCounts before = host.Counts();
    const int failure = static_cast<int>(0x80010005u);
    host.locator.SetAnswer(oru::IAllocator::IID, heurap::host::LookupAnswer::Fail, failure);

    IHttpSession* session = Sentinel<IHttpSession>();
    EXPECT_EQ(http->CreateSession(AnalysisOptions(), nullptr, HttpSessionParams(), &session), failure);
    // On failure the out value stays as the caller left it; only a successful creation overwrites
    // it. The same sentinel can therefore serve the next call.
    EXPECT_EQ(session, Sentinel<IHttpSession>());
    EXPECT_EQ(
        http->CreateSessionWithExternalDataSource(AnalysisOptions(), nullptr, HttpSessionParams(), nullptr, &session),
        failure);
    EXPECT_EQ(session, Sentinel<IHttpSession>());
    IMailSession* mail_session = Sentinel<IMailSession>();
    EXPECT_EQ(mail->CreateSession(AnalysisOptions(), &mail_session), failure);
    EXPECT_EQ(mail_session, Sentinel<IMailSession>());

    EXPECT_EQ(LiveObjects(), live);
    EXPECT_EQ(host.Counts(), before);
    EXPECT_EQ(host.tracer.CallCount(), 0u);
    // Lookups are served again before the fixture is torn down.
    host.locator.ServeAll();
}

TEST_F(FakeAntiPhishingTest, DkimAnswersFalseForEveryDomain) {
    // 10000 letters and the 8 characters of the ending make 10008 bytes.
    const std::string long_domain = std::string(10000, 'a') + ".example";
    // Null, empty, ordinary, very long, non-ASCII and malformed UTF-8 names all get the same
    // answer, so the name is never a reason to fail. The fifth literal is split because a hex
    // escape takes every hex digit after it: joined, the c of "cher" would become part of the
    // escape.
    const char* const domains[] = {nullptr,
                                   "",
                                   "example.test",
                                   long_domain.c_str(),
                                   "b\xc3\xbc"
                                   "cher.example",
                                   "\xff\xfe"};
    for (const char* domain : domains) {
        // Starts as true, so that false afterwards proves the call wrote the answer.
        bool white = true;
        EXPECT_EQ(service->GetDKIMIsWhiteDomain(domain, &white), 0);
        EXPECT_FALSE(white);
    }
    // The out-pointer, unlike the domain, is checked: null is refused even with an ordinary name.
    EXPECT_EQ(service->GetDKIMIsWhiteDomain("example.test", nullptr), static_cast<int>(0x80000046u));
    EXPECT_EQ(host.tracer.CallCount(), 0u);
}

// Sessions keep their own references: they outlive the service and the
// factory, and still trace through the factory's tagging tracer.
TEST_F(FakeAntiPhishingTest, SessionsOutliveServiceAndFactory) {
    const oru::objptr_t<IHttpSession> http = NewHttpSession();
    const oru::objptr_t<IMailSession> mail = NewMailSession();
    ASSERT_TRUE(http && mail);
    // From here the two sessions are all the test still holds, so whatever they need for tracing
    // must be kept alive by their own references.
    service.reset();
    factory.reset();
    // Cleared after both resets, so that only lines written by the orphaned sessions are counted.
    host.tracer.ClearRecords();
    EXPECT_EQ(http->AppendHtml(oru::types::range_t<const unsigned char*>{nullptr, nullptr}), 0);
    EXPECT_EQ(mail->SetMessageSubject("subject"), 0);
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The session writes only its tag and the method; the prefix in front is added by the tagging
    // tracer, which shows that it is still alive.
    EXPECT_EQ(messages[0].text, road::kPrefix + "heurap.fk.http: AppendHtml (fake)");
    EXPECT_EQ(messages[1].text, road::kPrefix + "heurap.fk.mailSetMessageSubject (fake)");
}

}  // namespace
