// The error helpers when the process heap fails: the dispatcher still
// returns the row's code and writes what it can; LogicError::what() falls
// back to its message rather than null.
#include "content_filtering/internal/helpers/exception/exception_dispatcher.h"

#include <string>

#include <gtest/gtest.h>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "heurap_host/tracer.h"
#include "host/heapfail/failing_malloc.h"
#include "oru/exception/failure_exceptions.h"

namespace {

const char kPath[] = "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";

TEST(ExceptionDispatcherHeapfailTest, DisplayTextWithoutMemoryLeavesFunctionAndFixedText) {
    heurap::host::Tracer tracer;
    const cf::helpers::ExceptionDispatcher dispatcher(&tracer);
    int code = 0;
    try {
        throw oru::CheckFailedException(kPath, 28);
    } catch (const std::exception&) {
        heapfail::Window window(1, true);
        code = dispatcher.Dispatch("FinalConstruct");
    }
    EXPECT_EQ(code, static_cast<int>(0x80000040u));
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "FinalConstruct: oru::Exception ");
}

TEST(LogicErrorHeapfailTest, WhatWithoutMemoryIsTheMessage) {
    try {
        cf::helpers::ThrowLogicError("Create", kPath, 45, "Null tracer parameter", static_cast<int>(0x80000046u));
    } catch (const cf::helpers::LogicError& e) {
        const char* what = nullptr;
        {
            heapfail::Window window(1, true);
            what = e.what();
        }
        ASSERT_NE(what, nullptr);
        EXPECT_STREQ(what, "Null tracer parameter");
        // With memory again, the full text.
        EXPECT_EQ(std::string(e.what()).rfind(std::string(kPath) + "(45): Throw in function Create\n", 0), 0u);
    }
}

}  // namespace
