// Exception management at an interface boundary: every kind of exception is
// classified to its code and traced as one line (message, then the chain's
// display texts in the locale's encoding), and the locator form finds and
// releases its tracer.
#include "oru/boundary/manage_exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "heurap_host/allocator.h"
#include "heurap_host/service_locator.h"
#include "heurap_host/tracer.h"
#include "oru/exception/contract_exceptions.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/trace/trace_statement.h"
#include "tests/oru/exception/exception_test_support.h"
#include "tests/support/scoped_ctype.h"

namespace {

using oru::types::string16_t;

// The trailing space is part of the prefix, since the exception text is appended directly after
// it.
constexpr const char* kMessage = "Exception during object construction: ";

// The code and, given a tracer, the line of each form for the exception that
// `thrower` raises.
int Manage(const std::function<void()>& thrower, oru::ITracer* tracer, const char* message,
           oru::ITracer::TraceLevel level = oru::ITracer::Error) {
    // ManageException is given no exception object, so it has to be called inside the handler,
    // while the thrown exception is still the current one.
    try {
        thrower();
    } catch (...) {
        return oru::ManageException(tracer, level, message);
    }
    // Reached only when the thrower returns normally. The failure is recorded without a throw, and
    // 0 is returned just to complete the function.
    ADD_FAILURE() << "nothing thrown";
    return 0;
}

// The form without arguments yields the code alone, which lets the table check classification
// apart from tracing.
int ManageQuietly(const std::function<void()>& thrower) {
    try {
        thrower();
    } catch (...) {
        return oru::ManageException();
    }
    ADD_FAILURE() << "nothing thrown";
    return 0;
}

// Here the tracer is not passed in but looked up through the locator, and the caller cannot choose
// a level.
int ManageThroughLocator(const std::function<void()>& thrower, oru::IServiceLocator* locator, const char* message) {
    try {
        thrower();
    } catch (...) {
        return oru::ManageException(locator, message);
    }
    ADD_FAILURE() << "nothing thrown";
    return 0;
}

// std::exception's what() may be overridden to return null.
struct NullWhat : std::exception {
    // A null result would be undefined behaviour if it were turned into a std::string, so the
    // table expects the text "(null)" in its place.
    const char* what() const noexcept override { return nullptr; }
};

struct ClassifierCase {
    const char* name;
    std::function<void()> thrower;
    // Kept unsigned because values such as 0x80000041 do not fit a 32-bit int; the tests cast it
    // to int before comparing.
    unsigned code;
    const char* text;  // what the line holds after the message; null: no line
};

// Exceptions that carry a code keep it, 1 included, but a carried 0 becomes 0x80000040, so a
// caught failure is not reported as 0. The text still shows the original 0x00000000.
// std::length_error shares 0x80000041 with bad_alloc, although its base logic_error falls under
// the general 0x80000072, so it has to be told apart before the general case. Thrown values
// outside std::exception also get 0x80000072 but have no text to trace.
const ClassifierCase kClassifierCases[] = {
    {"require", [] { throw oru::contract::RequireViolation("r", 1); }, 0x80000073u, "RequireViolation - . At r(1) "},
    {"invariant", [] { throw oru::contract::InvariantViolation("i", 2); }, 0x80000074u,
     "InvariantViolation - . At i(2) "},
    {"ensure", [] { throw oru::contract::EnsureViolation("e", 3); }, 0x80000075u, "EnsureViolation - . At e(3) "},
    {"contract base", [] { throw oru::contract::Exception("c", 4); }, 0x80000072u, "ContractException - . At c(4) "},
    {"code 0", [] { throw oru::ResultCodeException("z", 5, 0); }, 0x80000040u,
     "ResultCodeException - 0x00000000 (No error). At z(5) "},
    {"code 0x80000046", [] { throw oru::ResultCodeException("a", 6, static_cast<int>(0x80000046u)); }, 0x80000046u,
     "ResultCodeException - 0x80000046 (Invalid argument). At a(6) "},
    {"code 1", [] { throw oru::ResultCodeException("b", 7, 1); }, 1u,
     "ResultCodeException - 0x00000001 (False). At b(7) "},
    {"system", [] { throw oru::SystemException("s", 8, static_cast<int>(0x80010102u), string16_t(u"open")); },
     0x80010102u, "SystemException - open: 0x80010102 (File not found). At s(8) "},
    {"get interface",
     [] {
         // The interface id appears in the text as bare hex digits, while the result code has a 0x
         // prefix and a description. The path is printed as given, with its ".." left in place.
         throw oru::GetInterfaceException(0x9cca5603u, "oru/rtl/error_handling/../objclient", 104,
                                          static_cast<int>(0x80000043u));
     },
     0x80000043u,
     "GetInterfaceException - 0x80000043 (Not implemented): iid:9cca5603. At "
     "oru/rtl/error_handling/../objclient(104) "},
    {"check failed", [] { throw oru::CheckFailedException("content_filtering/x", 28); }, 0x80000072u,
     "CheckFailedException - . At content_filtering/x(28) "},
    {"runtime error", [] { throw oru::RuntimeError("q", 9, string16_t(u"why")); }, 0x80000072u,
     "RuntimeError - why. At q(9) "},
    {"bad_alloc", [] { throw std::bad_alloc(); }, 0x80000041u, "std::bad_alloc"},
    {"length_error", [] { throw std::length_error("oru::basic_string_t::reserve_extra()"); }, 0x80000041u,
     "oru::basic_string_t::reserve_extra()"},
    {"runtime_error", [] { throw std::runtime_error("boom"); }, 0x80000072u, "boom"},
    {"logic_error", [] { throw std::out_of_range("range"); }, 0x80000072u, "range"},
    {"null what", [] { throw NullWhat(); }, 0x80000072u, "(null)"},
    {"int", [] { throw 5; }, 0x80000072u, nullptr},
    {"string literal", [] { throw "text"; }, 0x80000072u, nullptr},
};

TEST(ManageException, ClassifiesEveryKindAndTracesIt) {
    for (const ClassifierCase& c : kClassifierCases) {
        SCOPED_TRACE(c.name);
        const int code = static_cast<int>(c.code);
        // Run before any tracer exists, so the code cannot depend on whether a line gets written.
        EXPECT_EQ(ManageQuietly(c.thrower), code);

        heurap::host::Tracer tracer;
        EXPECT_EQ(Manage(c.thrower, &tracer, kMessage), code);
        EXPECT_EQ(Manage(c.thrower, nullptr, kMessage), code);  // no tracer: no line, same code
        const auto messages = tracer.Messages();
        if (!c.text) {
            // Since the tracer was offered and not called at all, the decision that there is no
            // text must come before a message is opened.
            EXPECT_EQ(tracer.CallCount(), 0u);  // not even a PrepareMsg
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].level, 300u);
        EXPECT_EQ(messages[0].sizes, std::vector<unsigned>{512});
        EXPECT_EQ(messages[0].text, std::string(kMessage) + c.text);
        EXPECT_TRUE(tracer.Faults().empty());
    }
}

TEST(ManageException, NullMessageStartsWithTheExceptionText) {
    heurap::host::Tracer tracer;
    // The literal is unsigned, so the comparison converts the int result: -2147483534 becomes
    // 0x80000072 and the two match.
    EXPECT_EQ(Manage([] { throw oru::CheckFailedException("f", 1); }, &tracer, nullptr), 0x80000072);
    // The caller's level reaches the tracer unchanged: Warning is recorded as 500 below, where
    // Error gives 300.
    EXPECT_EQ(Manage([] { throw std::bad_alloc(); }, &tracer, nullptr, oru::ITracer::Warning), 0x80000041);
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "CheckFailedException - . At f(1) ");
    EXPECT_EQ(messages[1].text, "std::bad_alloc");
    EXPECT_EQ(messages[1].level, 500u);
}

TEST(ManageException, DeclinedLevelWritesNothing) {
    // With the limit at 200, an Error message at level 300 is declined. The code 7 must still come
    // back, because classification does not depend on tracing.
    heurap::host::Tracer tracer(200);
    EXPECT_EQ(Manage([] { throw oru::ResultCodeException("f", 1, 7); }, &tracer, kMessage), 7);
    EXPECT_EQ(tracer.MessageCount(), 0u);
    // A declined message must not stay open in the tracer either.
    EXPECT_EQ(tracer.OpenMessages(), 0u);
}

// outer (code 0x80000046) -> RuntimeError -> CheckFailedException
[[noreturn]] void ThrowChainOfThree() {
    // The chain is built from the inside out: each exception takes the next inner one as its last
    // argument, so the traced order is outer, middle, inner.
    throw oru::ResultCodeException(
        "outer", 1, static_cast<int>(0x80000046u), string16_t(u"first"),
        new oru::RuntimeError("middle", 2, string16_t(u"second"), new oru::CheckFailedException("inner", 3)));
}

TEST(ManageException, ChainIsJoinedBySemicolons) {
    heurap::host::Tracer tracer;
    // The code comes from the outermost exception only; the two nested ones would each give
    // 0x80000072 on their own.
    EXPECT_EQ(Manage(ThrowChainOfThree, &tracer, kMessage), static_cast<int>(0x80000046u));
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // Each display text ends with its own space, so the separator shows up as " ;" with nothing
    // after it.
    EXPECT_EQ(messages[0].text, std::string(kMessage) +
                                    "ResultCodeException - first: 0x80000046 (Invalid argument). At outer(1) ;"
                                    "RuntimeError - second. At middle(2) ;"
                                    "CheckFailedException - . At inner(3) ");
}

TEST(ManageException, WidthAppliesOnceToTheFirstDisplayText) {
    heurap::host::Tracer tracer;
    // The empty message leaves nothing between "- " and the full stop in the first text.
    const oru::RuntimeError chain("a", 1, string16_t(), new oru::CheckFailedException("b", 2));
    const std::string first = "RuntimeError - . At a(1) ";
    {
        oru::detail::TraceStatement statement(&tracer, oru::ITracer::Error);
        ASSERT_TRUE(statement.Pending());
        // Width and fill are set on the stream before the whole chain is written, so a width
        // applied to each text in turn would also pad the second one, which at 33 characters would
        // gain seven stars.
        statement.Stream().width(40);
        statement.Stream().fill('*');
        statement.Stream() << chain;
        // The width is back at 0 after one insertion, as with standard streams, even though that
        // insertion wrote two texts.
        EXPECT_EQ(statement.Stream().width(), 0u);
        statement.Complete();
    }
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The first text has 25 characters, so 15 stars come before it to reach 40. The separator and
    // the second text follow without padding.
    EXPECT_EQ(messages[0].text, std::string(40 - first.size(), '*') + first + ";CheckFailedException - . At b(2) ");
}

TEST(ManageException, UnrepresentableDisplayTextIsReplacedInTheCLocale) {
    // The guard must stay alive across both Manage calls, since the conversion to bytes depends on
    // the character type locale in force at that moment.
    test_support::ScopedCtype locale("C");
    ASSERT_TRUE(locale.ok());
    heurap::host::Tracer tracer;
    // U+00E9 has no form in the "C" locale: that one exception is replaced.
    EXPECT_EQ(Manage(
                  [] {
                      throw oru::ResultCodeException("o", 1, static_cast<int>(0x80000042u), string16_t(u"caf\u00e9"),
                                                     new oru::CheckFailedException("n", 2));
                  },
                  &tracer, kMessage),
              static_cast<int>(0x80000042u));
    // A path that the locale cannot decode makes DisplayText throw std::bad_cast.
    EXPECT_EQ(Manage([] { throw oru::CheckFailedException("caf\xe9", 3); }, &tracer, kMessage), 0x80000072);
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // Only the outer text is replaced. The separator and the nested text are still written, and
    // the returned code is still the outer exception's 0x80000042.
    EXPECT_EQ(messages[0].text,
              std::string(kMessage) + "<Exception display text conversion error>;CheckFailedException - . At n(2) ");
    // The exception thrown while the text was being made does not escape or change the result; the
    // original one is still classified as 0x80000072.
    EXPECT_EQ(messages[1].text, std::string(kMessage) + "<Exception display text conversion error>");
}

TEST(ManageException, DisplayTextIsWrittenInTheLocaleEncoding) {
    test_support::ScopedCtype locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    heurap::host::Tracer tracer;
    // Six units that cover the encoding cases: one byte for A, two for U+00E9, four for the
    // surrogate pair D83D DE00 (U+1F600), then an embedded zero and a Z to show that the text goes
    // on after it.
    const char16_t text[] = {u'A', 0x00E9, 0xD83D, 0xDE00, 0, u'Z'};
    // The length is passed explicitly because the array has no terminator and its fifth unit is a
    // zero that must be kept.
    const string16_t with_zero = [&] {
        string16_t s;
        s.append_by_traits(text, 6);
        return s;
    }();
    EXPECT_EQ(Manage([&] { throw oru::RuntimeError("p", 1, with_zero); }, &tracer, nullptr), 0x80000072);
    // An unpaired surrogate has no UTF-8 form for wcrtomb.
    EXPECT_EQ(Manage([] { throw oru::RuntimeError("p", 2, string16_t(u"\xD800")); }, &tracer, nullptr), 0x80000072);
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // The zero is added as a single char, because a std::string built from a literal would stop at
    // it and lose the rest of the expected line.
    EXPECT_EQ(messages[0].text, std::string("RuntimeError - A\xC3\xA9\xF0\x9F\x98\x80") + '\0' + "Z. At p(1) ");
    EXPECT_EQ(messages[1].text, "<Exception display text conversion error>");
}

TEST(ManageException, LocatorFormTracesAtErrorAndReleasesTheTracerOnce) {
    heurap::host::Allocator allocator;
    heurap::host::Tracer tracer;
    heurap::host::ServiceLocator locator(&allocator, &tracer);
    // Taken after the locator is built, so the later comparison measures only what the managed
    // call adds and gives back.
    const int references = tracer.References();

    EXPECT_EQ(ManageThroughLocator([] { throw std::bad_alloc(); }, &locator, kMessage), 0x80000041);
    EXPECT_EQ(tracer.References(), references);
    // One lookup serves the whole call, asking for the tracer interface with parameter 0.
    ASSERT_EQ(locator.LookupLog().size(), 1u);
    EXPECT_EQ(locator.LookupLog()[0].iid, oru::ITracer::IID);
    EXPECT_EQ(locator.LookupLog()[0].parameter, 0u);
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 300u);
    EXPECT_EQ(messages[0].text, std::string(kMessage) + "std::bad_alloc");
}

TEST(ManageException, LocatorFormWithoutATracerWritesNothing) {
    heurap::host::Allocator allocator;
    heurap::host::Tracer tracer;
    heurap::host::ServiceLocator locator(&allocator, &tracer);
    const int references = tracer.References();
    // Each kind of exception goes through three ways of having no tracer: a failed lookup, a
    // lookup that succeeds with null, and a null locator. All three must return the code from the
    // table.
    for (const ClassifierCase& c : kClassifierCases) {
        SCOPED_TRACE(c.name);
        // Set again on every pass, because the second SetAnswer below replaces it. The lookup's
        // own error 0x80000043 must not take the place of the exception's code.
        locator.SetAnswer(oru::ITracer::IID, heurap::host::LookupAnswer::Fail, static_cast<int>(0x80000043u));
        EXPECT_EQ(ManageThroughLocator(c.thrower, &locator, kMessage), static_cast<int>(c.code));
        locator.SetAnswer(oru::ITracer::IID, heurap::host::LookupAnswer::SucceedWithNull);
        EXPECT_EQ(ManageThroughLocator(c.thrower, &locator, kMessage), static_cast<int>(c.code));
        EXPECT_EQ(ManageThroughLocator(c.thrower, nullptr, kMessage), static_cast<int>(c.code));
    }
    // The locator was built with this tracer, so zero calls and an unchanged count show that it
    // was not reached by another way.
    EXPECT_EQ(tracer.CallCount(), 0u);
    EXPECT_EQ(tracer.References(), references);
}

}  // namespace
