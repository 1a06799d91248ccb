// A host with a service factory and a service made through the module's
// entry (linked from the core), for the tests of the service and its
// sessions. The tracer's records are cleared once the service exists, so a
// test sees only what it caused.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/objptr.h"
#include "oru/result_codes.h"
#include "tests/road/road.h"
#include "tests/support/live_objects.h"

namespace service_test {

class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        live_before = LiveObjects();
        ASSERT_EQ(road::CreateFactory(&oruGetObjectFactory, &host.locator, &factory), 0);
        ASSERT_EQ(factory->CreateAntiPhishingService(&host.io, service.put()), 0);
        host.tracer.ClearRecords();
    }

    void TearDown() override {
        service.reset();
        factory.reset();
        EXPECT_EQ(LiveObjects(), live_before);
        EXPECT_TRUE(host.tracer.Faults().empty());
    }

    static int LiveObjects() { return test_support::LiveObjects(); }

    oru::objptr_t<IHttpSession> NewHttpSession() {
        oru::objptr_t<IHttpSessionFactory> sessions;
        EXPECT_EQ(service->GetHttpSessionFactory(sessions.put()), 0);
        oru::objptr_t<IHttpSession> session;
        EXPECT_EQ(
            sessions->CreateSession(AnalysisOptions(), "http://example.test/", HttpSessionParams(), session.put()), 0);
        return session;
    }

    oru::objptr_t<IMailSession> NewMailSession() {
        oru::objptr_t<IMailSessionFactory> sessions;
        EXPECT_EQ(service->GetMailSessionFactory(sessions.put()), 0);
        oru::objptr_t<IMailSession> session;
        EXPECT_EQ(sessions->CreateSession(AnalysisOptions(), session.put()), 0);
        return session;
    }

    // Expects what one accepted session operation left on the host tracer:
    // the one line `expected` at level 800, asked for with the first buffer
    // (512 bytes and the prefix) and submitted with its own length.
    void ExpectOneDebugLine(const std::string& expected) {
        const auto messages = host.tracer.Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 800u);
        EXPECT_EQ(messages[0].text, expected);
        const auto calls = host.tracer.Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, heurap::host::TraceCall::Kind::Prepare);
        EXPECT_EQ(calls[0].level, 800u);
        EXPECT_EQ(calls[0].size, 512u + road::kPrefix.size());
        EXPECT_EQ(calls[1].kind, heurap::host::TraceCall::Kind::Trace);
        EXPECT_EQ(calls[1].size, expected.size());
    }

    // Expects what one session operation left on a host that declines level
    // 800: one refused request at that level and no message.
    void ExpectOneDeclinedRequest() {
        EXPECT_EQ(host.tracer.MessageCount(), 0u);
        const auto calls = host.tracer.Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, heurap::host::TraceCall::Kind::Prepare);
        EXPECT_EQ(calls[0].level, 800u);
        EXPECT_NE(calls[0].result, 0);
    }

    heurap::host::Host host;
    oru::objptr_t<IAntiPhishingServiceFactory> factory;
    oru::objptr_t<IAntiPhishingService> service;
    int live_before = 0;
};

// A record of type R placed at the start of a block filled with a sentinel
// byte, so a test sees exactly which bytes an operation wrote.
template <class R>
class SentinelRecord {
public:
    static constexpr std::size_t kBytes = 64;
    static constexpr unsigned char kSentinel = 0xa5;

    SentinelRecord() { std::memset(m_bytes, kSentinel, kBytes); }
    R& record() { return *reinterpret_cast<R*>(m_bytes); }
    unsigned char operator[](std::size_t i) const { return m_bytes[i]; }
    // Index of the first byte at or after `from` that is no longer the
    // sentinel, or kBytes.
    std::size_t FirstChanged(std::size_t from = 0) const {
        for (std::size_t i = from; i < kBytes; ++i)
            if (m_bytes[i] != kSentinel) return i;
        return kBytes;
    }

private:
    alignas(16) unsigned char m_bytes[kBytes];
};

// A pointer that must never be read: any read faults.
template <class T>
const T* Unreadable() {
    return reinterpret_cast<const T*>(std::uintptr_t(8));
}

}  // namespace service_test
