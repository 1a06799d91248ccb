// ExceptionDispatcher: every row of its table with its line and code, a
// tracer that refuses, and its own construction failure.
#include "content_filtering/internal/helpers/exception/exception_dispatcher.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <boost/exception/info.hpp>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "heurap_host/tracer.h"
#include "oru/exception/contract_exceptions.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/types/basic_string.h"
#include "tests/support/scoped_ctype.h"

namespace {

using cf::helpers::ExceptionDispatcher;
using cf::helpers::LogicError;

// The cast from unsigned makes these codes negative ints: 0x80000046 becomes -2147483578, the
// number expected in the ResultT line of the last test.
constexpr int kUnexpected = static_cast<int>(0x80000040u);
constexpr int kOutOfMemory = static_cast<int>(0x80000041u);
constexpr int kInvalidArgument = static_cast<int>(0x80000046u);
constexpr int kUnspecified = static_cast<int>(0x8000004bu);
const char kPath[] = "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";

// The display text of a framework exception as the line carries it (ASCII).
std::string Display(const oru::Exception& e) {
    // The text is kept in a local so that data() stays valid through the loop. Every unit is cut
    // down to one char, which is lossless only for ASCII, so exceptions passed here need ASCII
    // paths and descriptions.
    const oru::types::string16_t text = e.DisplayText();
    std::string narrow;
    for (unsigned i = 0; i < text.length(); ++i) narrow += static_cast<char>(text.data()[i]);
    return narrow;
}

struct Row {
    const char* name;
    // Must throw something derived from std::exception, since DispatchOf and WhatOf catch nothing
    // else.
    std::function<void()> raise;
    int code;
    // The line after "F: ", computed from the exception being raised.
    std::function<std::string()> text;
};

class ExceptionDispatcherTest : public ::testing::Test {
protected:
    // Raises the exception and calls Dispatch from inside the handler. Dispatch is given no
    // exception object, just the function name, so it depends on the exception being handled at
    // that moment; calling it after the catch block would leave it nothing to classify.
    int DispatchOf(const std::function<void()>& raise, const char* function = "F") {
        try {
            raise();
        } catch (const std::exception&) {
            return m_dispatcher.Dispatch(function);
        }
        // The recorded failure is what matters here: the 0 returned below is also the expected
        // code of the "ResultCodeException 0" row, so the return value could not reveal a missing
        // throw.
        ADD_FAILURE() << "nothing thrown";
        return 0;
    }
    // Returns the text of the single message written since the records were last cleared, checking
    // its level and first size on the way. ASSERT macros cannot be used in a function that returns
    // a value, so the count check does not stop the function and the empty case needs its own
    // return before messages[0] is read.
    std::string OnlyLine() {
        const auto messages = m_tracer.Messages();
        EXPECT_EQ(messages.size(), 1u);
        if (messages.empty()) return std::string();
        EXPECT_EQ(messages[0].level, 300u);
        EXPECT_EQ(messages[0].sizes.front(), 512u);
        return messages[0].text;
    }

    // Declared before the dispatcher, which takes a reference to the tracer when built and
    // releases it when destroyed. Members are destroyed in reverse order, so the tracer outlives
    // that release; swapping the two would break this.
    heurap::host::Tracer m_tracer;
    ExceptionDispatcher m_dispatcher{&m_tracer};
};

// Everything but the code is fixed, so two raises with the same code give the same what() text.
// The LogicError row relies on that: one raise is dispatched and a second one supplies the
// expected line.
void ThrowLogic(int code) {
    cf::helpers::ThrowLogicError("Create", "content_filtering/internal/helpers/tracer/tracer_socks", 45,
                                 "What do you need these socks for without prefix?", code);
}

// Raises once more and copies what() into a string before the exception object goes away with the
// handler. If nothing is thrown the result is empty, and the comparison with the dispatched line
// then fails.
std::string WhatOf(const std::function<void()>& raise) {
    try {
        raise();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

TEST_F(ExceptionDispatcherTest, EveryRowGivesItsCodeAndLine) {
    const auto logic = [] { ThrowLogic(kInvalidArgument); };
    const auto bare_logic = [] { throw LogicError("no result attached"); };
    // The framework exceptions are built once and raised through Throw(), so the expected text can
    // be computed from the same object. The rows capture them by reference, so they have to be
    // declared before the table and live as long as it does.
    const oru::ResultCodeException zero(kPath, 28, 0);
    const oru::GetInterfaceException lookup(0x6ef3329bu, "oru/rtl/error_handling/../objclient", 104,
                                            static_cast<int>(0x80000043u));
    const oru::RuntimeError runtime(kPath, 7);
    const oru::CheckFailedException check(kPath, 28);
    const oru::SystemException system(kPath, 50, static_cast<int>(0x80010102u), oru::types::string16_t(u"open"));
    const oru::contract::RequireViolation require(kPath, 9);
    // The text names the row that handled the exception, not its own type: GetInterfaceException
    // and SystemException are both expected under "oru::ResultCodeException" with the code they
    // carry, even when that code is 0. A LogicError without a result falls back to kUnexpected,
    // and length_error and runtime_error share kUnspecified with no prefix before their what().
    const Row rows[] = {
        {"LogicError", logic, kInvalidArgument, [&] { return WhatOf(logic); }},
        {"LogicError without result", bare_logic, kUnexpected, [&] { return WhatOf(bare_logic); }},
        {"ResultCodeException 0", [&] { zero.Throw(); }, 0,
         [&] { return "oru::ResultCodeException " + Display(zero); }},
        {"GetInterfaceException", [&] { lookup.Throw(); }, static_cast<int>(0x80000043u),
         [&] { return "oru::ResultCodeException " + Display(lookup); }},
        {"SystemException", [&] { system.Throw(); }, static_cast<int>(0x80010102u),
         [&] { return "oru::ResultCodeException " + Display(system); }},
        // No row of its own here, unlike the framework's classifier.
        {"RequireViolation", [&] { require.Throw(); }, kUnexpected,
         [&] { return std::string("oru::Exception RequireViolation - . At ") + kPath + "(9) "; }},
        {"RuntimeError", [&] { runtime.Throw(); }, kUnexpected,
         [&] { return "oru::RuntimeError " + Display(runtime); }},
        {"CheckFailedException", [&] { check.Throw(); }, kUnexpected,
         [&] { return std::string("oru::Exception CheckFailedException - . At ") + kPath + "(28) "; }},
        {"bad_alloc", [] { throw std::bad_alloc(); }, kOutOfMemory,
         [] { return std::string("Not enough memory ") + std::bad_alloc().what(); }},
        {"invalid_argument", [] { throw std::invalid_argument("bad"); }, kInvalidArgument,
         [] { return std::string("Invalid argument bad"); }},
        {"length_error", [] { throw std::length_error("too long"); }, kUnspecified,
         [] { return std::string("too long"); }},
        {"runtime_error", [] { throw std::runtime_error("other"); }, kUnspecified, [] { return std::string("other"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The tracer is shared by all rows; without clearing it, OnlyLine would count two messages
        // from the second row on.
        m_tracer.ClearRecords();
        EXPECT_EQ(DispatchOf(row.raise), row.code);
        EXPECT_EQ(OnlyLine(), "F: " + row.text());
    }
    EXPECT_TRUE(m_tracer.Faults().empty());
}

TEST_F(ExceptionDispatcherTest, OnlyTheOuterExceptionOfAChainIsWritten) {
    const oru::RuntimeError outer(kPath, 1, oru::types::string16_t(u"outer"), new oru::CheckFailedException(kPath, 2));
    EXPECT_EQ(DispatchOf([&] { outer.Throw(); }), kUnexpected);
    EXPECT_EQ(OnlyLine(), std::string("F: oru::RuntimeError RuntimeError - outer. At ") + kPath + "(1) ");
}

TEST_F(ExceptionDispatcherTest, NullFunctionIsWrittenAsNull) {
    // The explicit nullptr replaces the default "F", so the line must start with the literal
    // "(null)" while the code is unaffected.
    EXPECT_EQ(DispatchOf([] { throw std::invalid_argument("x"); }, nullptr), kInvalidArgument);
    EXPECT_EQ(OnlyLine(), "(null): Invalid argument x");
}

TEST_F(ExceptionDispatcherTest, RefusedLineStillGivesTheCode) {
    // Dispatcher lines have level 300, as OnlyLine checks, so a maximum of 200 refuses them. The
    // code must not depend on the line being accepted, and a refused message must not stay open.
    m_tracer.SetMaxLevel(200);
    EXPECT_EQ(DispatchOf([] { ThrowLogic(kInvalidArgument); }), kInvalidArgument);
    EXPECT_EQ(DispatchOf([] { throw std::bad_alloc(); }), kOutOfMemory);
    EXPECT_EQ(m_tracer.MessageCount(), 0u);
    EXPECT_EQ(m_tracer.OpenMessages(), 0u);
}

TEST_F(ExceptionDispatcherTest, UndecodableDisplayTextIsReplaced) {
    // The "C" locale cannot decode a byte above 0x7f in the source path.
    {
        // The exception is both built and dispatched while this locale is in force, so the
        // decoding meets it whichever of the two steps does the work. Only the display text is
        // replaced: the function name and the "oru::Exception" prefix still appear.
        test_support::ScopedCtype ctype("C");
        const oru::CheckFailedException check("path\xff", 3);
        EXPECT_EQ(DispatchOf([&] { check.Throw(); }, "CreateAntiPhishingService"), kUnexpected);
    }
    EXPECT_EQ(OnlyLine(), "CreateAntiPhishingService: oru::Exception <Exception display text conversion error>");
}

TEST(ExceptionDispatcherConstructionTest, TakesAndReleasesOneTracerReference) {
    heurap::host::Tracer tracer;
    {
        // The inner block ends the dispatcher's life before the second check, so the count goes
        // from 1 back to 0 while the tracer is still alive.
        ExceptionDispatcher dispatcher(&tracer);
        EXPECT_EQ(tracer.References(), 1);
    }
    EXPECT_EQ(tracer.References(), 0);
}

TEST(ExceptionDispatcherConstructionTest, NullTracerRaisesLogicError) {
    try {
        ExceptionDispatcher dispatcher(nullptr);
        FAIL() << "nothing thrown";
    } catch (const std::exception& e) {
        // Through a reference, typeid gives the dynamic type, so this demands exactly LogicError;
        // a wrapper class derived from it, such as boost::throw_exception creates, would fail.
        ASSERT_EQ(typeid(e), typeid(LogicError));
        const std::string what = e.what();
        // Compared at offset 0 below, so the location has to open the text, while the other lines
        // may stand anywhere after it.
        const std::string location =
            "content_filtering/internal/helpers/exception/exception_dispatcher(30): Throw in function "
            "ExceptionDispatcher\n";
        EXPECT_EQ(what.compare(0, location.size(), location), 0) << what;
        EXPECT_NE(what.find("Dynamic exception type: cf::helpers::LogicError\n"), std::string::npos) << what;
        EXPECT_NE(what.find("[cf::helpers::except_info::Description_*] = Null tracer parameter\n"), std::string::npos)
            << what;
        EXPECT_NE(what.find("[cf::helpers::except_info::ResultT_*] = -2147483578\n"), std::string::npos) << what;
    }
}

}  // namespace
