// ServiceLocatorSocks<oru::ITracer>: its four answers, its interface query,
// and every creation failure.
#include "content_filtering/internal/helpers/service_locator/service_locator_socks.h"

#include <string>

#include <gtest/gtest.h>

#include "content_filtering/internal/helpers/tracer/tracer_socks.h"
#include "heurap_host/host.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/interfaces/itracer.h"
#include "tests/support/host_leak_test.h"

namespace {

using heurap::host::LookupAnswer;
using Socks = cf::ServiceLocatorSocks<oru::ITracer>;

constexpr int kNotImplemented = static_cast<int>(0x80000043u);

using ServiceLocatorSocksTest = test_support::HostLeakTest;

// The wrapper is asked for three interfaces: the tracer must be the one given to Create, while the
// locator and the allocator must be the host's own objects.
TEST_F(ServiceLocatorSocksTest, AnswersTracerItselfAndPassesTheRestOn) {
    const auto tracer = cf::TracerSocks::Create(&m_host.locator, "p", '\t');
    const auto locator = Socks::Create(&m_host.locator, tracer.get());

    // The host pointers are cast to the interface type before they become void*, because a void*
    // comparison adjusts nothing: with several bases, the address of the object can differ from
    // that of its interface part.
    const struct {
        unsigned iid;
        void* expected;
    } cases[] = {
        {oru::ITracer::IID, tracer.get()},
        {oru::IServiceLocator::IID, static_cast<oru::IServiceLocator*>(&m_host.locator)},
        {oru::IAllocator::IID, static_cast<oru::IAllocator*>(&m_host.allocator)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iid);
        void* out = nullptr;
        EXPECT_EQ(locator->GetInterface(c.iid, 0, &out), 0);
        EXPECT_EQ(out, c.expected);
        // A successful lookup hands over a reference, which the test has to give back.
        if (out) static_cast<oru::IObject*>(out)->Release();
    }
    // The host's own answer, unchanged.
    void* out = &out;
    // out starts as a non-null value, so the null check that follows proves that the failed lookup
    // cleared it.
    EXPECT_EQ(locator->GetInterface(0x12345678u, 0, &out), static_cast<int>(0x80000001u));
    EXPECT_EQ(out, nullptr);
    // The host now fails the allocator lookup with a code of its own choosing, which must come
    // through unchanged. This has to follow Create, since creation fails under the same answer.
    m_host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::Fail, kNotImplemented);
    EXPECT_EQ(locator->GetInterface(oru::IAllocator::IID, 0, &out), kNotImplemented);
    m_host.locator.ServeAll();

    // The tracer is the interface the wrapper answers itself, so this null output pointer is
    // tested on its own path, not the host's.
    EXPECT_EQ(locator->GetInterface(oru::ITracer::IID, 0, nullptr), static_cast<int>(0x80000046u));
}

TEST_F(ServiceLocatorSocksTest, QueryInterfaceYieldsTheWrapperItself) {
    const auto tracer = cf::TracerSocks::Create(&m_host.locator, "p", '\t');
    const auto locator = Socks::Create(&m_host.locator, tracer.get());
    // Interface id 0 and the locator's id must give the same pointer. Each successful query adds a
    // reference, returned through locator below because out is the same object.
    for (unsigned iid : {0u, oru::IServiceLocator::IID}) {
        void* out = nullptr;
        EXPECT_EQ(locator->QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<void*>(locator.get()));
        locator->Release();
    }
    void* out = &out;
    // The tracer is available through GetInterface only: it is a served object, not an interface
    // of the wrapper.
    EXPECT_EQ(locator->QueryInterface(oru::ITracer::IID, &out), static_cast<int>(0x80000001u));
    EXPECT_EQ(out, nullptr);
}

TEST_F(ServiceLocatorSocksTest, KeepsOneReferenceToTheServedTracer) {
    const auto tracer = cf::TracerSocks::Create(&m_host.locator, "p", '\t');
    tracer->AddRef();
    // Release returns the count that remains, so an AddRef and Release pair reads it without
    // changing it. The baseline is measured, not written as a number, so the test does not depend
    // on how many references Create leaves.
    const int alone = tracer->Release();
    {
        const auto locator = Socks::Create(&m_host.locator, tracer.get());
        tracer->AddRef();
        // Exactly one more than the baseline while the wrapper lives; the same reading after the
        // block must be back at it.
        EXPECT_EQ(tracer->Release(), alone + 1);
    }
    tracer->AddRef();
    EXPECT_EQ(tracer->Release(), alone);
}

TEST_F(ServiceLocatorSocksTest, MissingArgumentsRaiseLogicError) {
    const auto tracer = cf::TracerSocks::Create(&m_host.locator, "p", '\t');
    // Each case leaves out one argument. The location strings contain the throw lines, 41 and 44,
    // and the descriptions are compared letter for letter, so edits to either in Create must be
    // repeated here.
    const struct {
        oru::IServiceLocator* locator;
        oru::ITracer* tracer;
        const char* location;
        const char* description;
    } cases[] = {
        {nullptr, tracer.get(), "(41): Throw in function Create\n",
         "ServiceLocatorSocks::Create(): service locator requiered"},
        {&m_host.locator, nullptr, "(44): Throw in function Create\n",
         "ServiceLocatorSocks::Create(): what is these socks about without interface?"},
    };
    for (const auto& c : cases) {
        try {
            Socks::Create(c.locator, c.tracer);
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception& e) {
            ASSERT_EQ(typeid(e), typeid(cf::helpers::LogicError));
            const std::string what = e.what();
            const std::string location =
                std::string("content_filtering/internal/helpers/service_locator/service_locator_socks") + c.location;
            EXPECT_EQ(what.rfind(location, 0), 0u) << what;
            // Matching from "] = " leaves the info's tag name out of the check but still requires
            // the description to fill the rest of its line.
            EXPECT_NE(what.find(std::string("] = ") + c.description + "\n"), std::string::npos) << what;
            EXPECT_NE(what.find("] = -2147483578\n"), std::string::npos) << what;
        }
    }
}

TEST_F(ServiceLocatorSocksTest, StrategyFailureBecomesTheCreateFailedSystemException) {
    const auto tracer = cf::TracerSocks::Create(&m_host.locator, "p", '\t');
    // Drops whatever creating the tracer wrapper recorded, so that the message count below belongs
    // to the failed Create alone.
    m_host.tracer.ClearRecords();
    // Creation needs the allocator, so this answer makes it fail. The cause is written to the
    // trace as a GetInterfaceException, and the caller receives a SystemException with the same
    // code.
    m_host.locator.SetAnswer(oru::IAllocator::IID, LookupAnswer::Fail, kNotImplemented);
    try {
        Socks::Create(&m_host.locator, tracer.get());
        ADD_FAILURE() << "nothing thrown";
    } catch (const oru::SystemException& e) {
        EXPECT_EQ(typeid(e), typeid(oru::SystemException));
        EXPECT_STREQ(e.File(), "content_filtering/internal/helpers/service_locator/service_locator_socks");
        EXPECT_EQ(e.Line(), 50);
        EXPECT_EQ(e.Code(), kNotImplemented);
        EXPECT_EQ(std::u16string(e.Description().data(), e.Description().length()),
                  u"ServiceLocatorSocks::Create(): failed to create an object");
    }
    m_host.locator.ServeAll();
    const auto messages = m_host.tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 300u);
    // rfind with position 0 matches at the start only, so the test fixes the prefix and the
    // exception type but not the details after them.
    EXPECT_EQ(messages[0].text.rfind("Exception during object construction: GetInterfaceException - ", 0), 0u)
        << messages[0].text;
}

}  // namespace
