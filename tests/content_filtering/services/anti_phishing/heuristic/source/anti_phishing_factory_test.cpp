// The service factory: it creates services with its two lines, answers
// misuse with one error line, shares one trace bridge between factories, and
// reports the host's own result when a lookup fails.
#include "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "heurap_host/host.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/objptr.h"
#include "tests/road/road.h"
#include "tests/support/live_objects.h"
#include "trace/trace.h"

namespace {

using cf::services::anti_phishing::heuristic::AntiPhishingFactory;
using heurap::host::Host;
using road::Sentinel;

constexpr char kSourcePath[] =
    "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";

using test_support::LiveObjects;

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class AntiPhishingFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        live_before = LiveObjects();
        ASSERT_EQ(road::CreateFactory(&oruGetObjectFactory, &host.locator, &factory), 0);
        host.tracer.ClearRecords();
    }
    void TearDown() override {
        factory.reset();
        EXPECT_EQ(LiveObjects(), live_before);
        EXPECT_EQ(host.Counts(), heurap::host::HostCounts()) << heurap::host::Describe(host.Counts());
        EXPECT_TRUE(host.tracer.Faults().empty());
    }

    Host host;
    oru::objptr_t<IAntiPhishingServiceFactory> factory;
    int live_before = 0;
};

TEST_F(AntiPhishingFactoryTest, CreatesTheServiceWithItsTwoLines) {
    IAntiPhishingService* service = nullptr;
    ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, &service), 0);
    ASSERT_NE(service, nullptr);
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, 700u);
    EXPECT_EQ(messages[0].text,
              road::kPrefix + "CreateAntiPhishingService creating anti-phishing service fake instance..");
    EXPECT_EQ(messages[1].level, 600u);
    EXPECT_EQ(messages[1].text, road::kPrefix + "CreateAntiPhishingService anti-phishing service instance created");
    EXPECT_EQ(host.io.Calls(), 0u);
    EXPECT_EQ(host.io.References(), 0);
    // The caller holds the one reference.
    EXPECT_EQ(service->Release(), 0);
}

TEST_F(AntiPhishingFactoryTest, TwoCallsGiveTwoServicesEachWithItsOwnCount) {
    IAntiPhishingService* first = nullptr;
    IAntiPhishingService* second = nullptr;
    ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, &first), 0);
    ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, &second), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->AddRef(), 2);
    EXPECT_EQ(first->Release(), 1);
    EXPECT_EQ(second->Release(), 0);
    // A service outlives its factory.
    factory.reset();
    bool white = true;
    EXPECT_EQ(first->GetDKIMIsWhiteDomain("example.test", &white), 0);
    EXPECT_EQ(first->Release(), 0);
}

// Each misuse is refused with the dispatcher's code for a failed check and one
// level-300 line naming the check's line; *service keeps its value and no
// object is made.
TEST_F(AntiPhishingFactoryTest, MisuseIsUnexpectedWithOneErrorLine) {
    IAntiPhishingService* preset = Sentinel<IAntiPhishingService>();
    struct Misuse {
        const char* name;
        oru::IIO* io;
        IAntiPhishingService** service;
        const char* line;
    };
    IAntiPhishingService* empty = nullptr;
    const Misuse rows[] = {
        {"null io", nullptr, &empty, "(67) "},
        {"null service", &host.io, nullptr, "(68) "},
        {"service already set", &host.io, &preset, "(69) "},
    };
    for (const Misuse& row : rows) {
        SCOPED_TRACE(row.name);
        host.tracer.ClearRecords();
        const int live = LiveObjects();
        EXPECT_EQ(factory->CreateAntiPhishingService(row.io, row.service), static_cast<int>(0x80000040u));
        EXPECT_EQ(LiveObjects(), live);
        const auto messages = host.tracer.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 300u);
        EXPECT_EQ(messages[0].text.rfind(road::kPrefix + "CreateAntiPhishingService: oru::Exception ", 0), 0u)
            << messages[0].text;
        EXPECT_TRUE(EndsWith(messages[0].text, std::string(kSourcePath) + row.line)) << messages[0].text;
    }
    EXPECT_EQ(empty, nullptr);
    EXPECT_EQ(preset, Sentinel<IAntiPhishingService>());
}

TEST_F(AntiPhishingFactoryTest, AHostDecliningEveryLevelStillGetsItsService) {
    host.tracer.SetMaxLevel(0);
    IAntiPhishingService* service = nullptr;
    ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, &service), 0);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(host.tracer.MessageCount(), 0u);
    // A declined misuse line does not change the answer either.
    IAntiPhishingService* preset = service;
    EXPECT_EQ(factory->CreateAntiPhishingService(&host.io, &preset), static_cast<int>(0x80000040u));
    EXPECT_EQ(host.tracer.MessageCount(), 0u);
    service->Release();
}

// The service's allocator lookup goes through the locator wrapper to the
// host; the host's code comes back with the dispatcher's line.
TEST_F(AntiPhishingFactoryTest, AllocatorLookupFailureIsTheHostsResult) {
    const int failure = static_cast<int>(0x80010005u);
    host.locator.SetAnswer(oru::IAllocator::IID, heurap::host::LookupAnswer::Fail, failure);
    const int live = LiveObjects();
    IAntiPhishingService* service = nullptr;
    EXPECT_EQ(factory->CreateAntiPhishingService(&host.io, &service), failure);
    host.locator.ServeAll();
    EXPECT_EQ(service, nullptr);
    EXPECT_EQ(LiveObjects(), live);
    const auto messages = host.tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].level, 700u);
    EXPECT_EQ(messages[1].level, 300u);
    EXPECT_EQ(messages[1].text.rfind(road::kPrefix + "CreateAntiPhishingService: oru::ResultCodeException ", 0), 0u)
        << messages[1].text;
}

// While one factory lives, a second one shares its trace bridge: the
// analysis library's lines go to the first factory's host. Once every share
// is gone the next factory builds a new bridge over its own tracer.
TEST(AntiPhishingFactoryBridge, TwoFactoriesShareOneBridge) {
    Host first_host;
    Host second_host;
    const auto flush_abc = [] { ap::trc::tracer << ap::trc::warn << L"abc" << ap::trc::endl; };
    {
        oru::objptr_t<IAntiPhishingServiceFactory> first;
        oru::objptr_t<IAntiPhishingServiceFactory> second;
        ASSERT_EQ(road::CreateFactory(&oruGetObjectFactory, &first_host.locator, &first), 0);
        ASSERT_EQ(road::CreateFactory(&oruGetObjectFactory, &second_host.locator, &second), 0);
        first_host.tracer.ClearRecords();
        second_host.tracer.ClearRecords();
        first.reset();  // the bridge still goes to the first host
        flush_abc();
        ASSERT_EQ(first_host.tracer.MessageCount(), 1u);
        EXPECT_EQ(first_host.tracer.Messages()[0].text, road::kPrefix + "abc");
        EXPECT_EQ(first_host.tracer.Messages()[0].level, 500u);
        EXPECT_EQ(second_host.tracer.MessageCount(), 0u);
    }
    EXPECT_EQ(first_host.Counts(), heurap::host::HostCounts()) << heurap::host::Describe(first_host.Counts());
    first_host.tracer.ClearRecords();
    flush_abc();  // no bridge: the line goes nowhere
    EXPECT_EQ(first_host.tracer.MessageCount(), 0u);
    {
        oru::objptr_t<IAntiPhishingServiceFactory> third;
        ASSERT_EQ(road::CreateFactory(&oruGetObjectFactory, &second_host.locator, &third), 0);
        second_host.tracer.ClearRecords();
        flush_abc();
        EXPECT_EQ(second_host.tracer.MessageCount(), 1u);
        EXPECT_EQ(first_host.tracer.MessageCount(), 0u);
    }
    EXPECT_EQ(second_host.Counts(), heurap::host::HostCounts()) << heurap::host::Describe(second_host.Counts());
}

// The constructor's first check, reached without the object model's factory.
TEST(AntiPhishingFactoryConstruction, NullLocatorFailsTheLocatorCheck) {
    struct Probe : AntiPhishingFactory {
        using AntiPhishingFactory::AntiPhishingFactory;
        int AddRef() override { return 1; }
        int Release() override { return 1; }
        int QueryInterface(unsigned, void**) override { return static_cast<int>(0x80000001u); }
    };
    try {
        Probe probe(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const oru::CheckFailedException& e) {
        EXPECT_STREQ(e.File(), kSourcePath);
        EXPECT_EQ(e.Line(), 28);
    }
}

}  // namespace
