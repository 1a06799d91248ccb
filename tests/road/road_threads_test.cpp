// Many threads on the module at once (meant for the ThreadSanitizer
// configuration, run everywhere): factories coming and going while the
// analysis library flushes lines, whole roads on eight threads on the road
// driver, and sessions shared by all of them. Every line must arrive whole and every count must
// come back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "heurap_road/road_driver.h"
#include "oru/interfaces/module_exports.h"
#include "tests/road/road.h"
#include "tests/road/road_recording.h"
#include "tests/road/sample_road.h"
#include "tests/support/live_objects.h"
#include "trace/trace.h"

namespace {

using heurap::host::Describe;
using heurap::host::Host;
using heurap::host::HostCounts;

// Factories are created and released on several threads, each with its own
// host, while one more thread keeps flushing the analysis library's lines.
// Each flushed line reaches the tracer of the factory that made the living
// bridge, whole, or is dropped by the null logger; at the end the facade is
// back on the null logger. Uses the module's core linked into this program,
// since the facade of the loaded library is not reachable from outside.
TEST(RoadThreads, FactoriesComeAndGoWhileTheAnalysisLibraryTraces) {
    constexpr int kCreators = 4;
    constexpr int kFactoriesEach = 200;
    std::vector<Host> hosts(kCreators);
    std::vector<HostCounts> starts;
    for (const Host& host : hosts) starts.push_back(host.Counts());

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread flusher([&] {
        while (!done.load()) ap::trc::tracer << ap::trc::warn << L"flushed line" << ap::trc::endl;
    });
    std::vector<std::thread> creators;
    for (int t = 0; t < kCreators; ++t) {
        creators.emplace_back([&, t] {
            for (int i = 0; i < kFactoriesEach; ++i) {
                oru::objptr_t<IAntiPhishingServiceFactory> factory;
                if (road::CreateFactory(&oruGetObjectFactory, &hosts[t].locator, &factory) != 0) ++failures;
                if (i % 3 == 0) std::this_thread::yield();
            }
        });
    }
    for (std::thread& creator : creators) creator.join();
    done = true;
    flusher.join();

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(test_support::LiveObjects(), 0);
    const std::string whole = road::kPrefix + "flushed line";
    for (int t = 0; t < kCreators; ++t) {
        for (const auto& message : hosts[t].tracer.Messages()) {
            EXPECT_EQ(message.level, 500u);
            EXPECT_EQ(message.text, whole);
        }
        EXPECT_EQ(hosts[t].tracer.OpenMessages(), 0u);
        EXPECT_TRUE(hosts[t].tracer.Faults().empty());
        EXPECT_EQ(hosts[t].Counts(), starts[t]) << Describe(hosts[t].Counts());
        hosts[t].tracer.ClearRecords();
    }
    // Back on the null logger: a line now goes nowhere.
    ap::trc::tracer << ap::trc::warn << L"after" << ap::trc::endl;
    for (const Host& host : hosts) EXPECT_EQ(host.tracer.MessageCount(), 0u);
}

// Eight threads run whole roads through the shared library on the driver,
// each road with a host of its own checked exactly (results, lines, sizes,
// counts, references), and at the same time call the operations of one HTTP
// and one mail session they all share. The shared sessions are made first,
// so the trace bridge every road joins is theirs: its host, which lives
// through all the roads, is the one whose tracer the bridge keeps. Every
// line of the shared sessions is one of the lines the module writes, none
// mixed with another, and the counts come back.
TEST(RoadThreads, EightThreadsRunRoadsAndShareSessions) {
    constexpr int kThreads = 8;
    constexpr int kRoadsEach = 40;
    constexpr int kSharedCallsEach = 40;
    heurap::host::ModuleLoader loader;
    road::LoadModule(loader);
    Host host;
    const HostCounts start = host.Counts();

    oru::objptr_t<IHttpSession> http;
    oru::objptr_t<IMailSession> mail;
    {
        oru::objptr_t<IAntiPhishingServiceFactory> factory;
        ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &host.locator, &factory), 0);
        oru::objptr_t<IAntiPhishingService> service;
        ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, service.put()), 0);
        oru::objptr_t<IHttpSessionFactory> http_factory;
        oru::objptr_t<IMailSessionFactory> mail_factory;
        ASSERT_EQ(service->GetHttpSessionFactory(http_factory.put()), 0);
        ASSERT_EQ(service->GetMailSessionFactory(mail_factory.put()), 0);
        ASSERT_EQ(http_factory->CreateSession(AnalysisOptions(), nullptr, HttpSessionParams(), http.put()), 0);
        ASSERT_EQ(mail_factory->CreateSession(AnalysisOptions(), mail.put()), 0);
    }
    host.tracer.ClearRecords();

    heurap::host::RoadSettings settings = road::SampleSettings();
    settings.shared_module = true;  // the module's live-object answer is every thread's
    const std::string page = road::SamplePage();
    const heurap::host::MailMessage message = road::SampleMessage();
    std::atomic<int> failures{0};
    std::vector<std::string> first_failure(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRoadsEach; ++i) {
                road::Recording run;
                heurap::host::RoadDriver(settings, page, message, run).Run();
                if (run.end.status != heurap::host::RoadEnd::Status::Passed || !run.differences.empty()) {
                    ++failures;
                    if (first_failure[t].empty()) first_failure[t] = run.end.text;
                }
            }
            for (int i = 0; i < kSharedCallsEach; ++i) {
                HeuristicVerdictInfo info{false};
                UrlInfo url;
                if (http->AppendHtml(oru::types::range_t<const unsigned char*>{nullptr, nullptr}) != 0) ++failures;
                if (http->GetHeuristicVerdictInfo(info) != 0 || !info.flag) ++failures;
                if (mail->AddUrl("http://example.test/", url) != 0) ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    http.reset();
    mail.reset();

    EXPECT_EQ(failures.load(), 0);
    for (const std::string& failure : first_failure) EXPECT_EQ(failure, "");
    const heurap::host::GoldenLines& golden = heurap::host::ModuleGoldenLines();
    const std::set<std::string> allowed = {golden.SessionLine(golden.http_tag, "AppendHtml").text,
                                           golden.SessionLine(golden.http_tag, "GetHeuristicVerdictInfo").text,
                                           golden.SessionLine(golden.mail_tag, "AddUrl").text};
    const auto messages = host.tracer.Messages();
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads) * kSharedCallsEach * 3);
    std::size_t wrong = 0;
    for (const auto& message : messages)
        if (!allowed.count(message.text) && ++wrong <= 3) ADD_FAILURE() << "mixed line: " << message.text;
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(host.tracer.Faults().empty());
    EXPECT_EQ(host.Counts(), start) << Describe(host.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

}  // namespace
