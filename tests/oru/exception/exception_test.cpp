// The framework exceptions: each names its class, records its throw site,
// shows its text and display text, rethrows and clones as its most-derived
// type, and owns its nested chain, also when a copy fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>

#include "heurap_host/allocator.h"
#include "oru/exception/contract_exceptions.h"
#include "oru/exception/exception.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/interfaces/iallocator.h"
#include "tests/oru/exception/exception_test_support.h"
#include "tests/support/scoped_ctype.h"

namespace {

using exception_test::CountedException;
using exception_test::Utf8;
using oru::types::string16_t;

// File() is compared with these constants by pointer further down, since EXPECT_EQ on two const
// char* values compares addresses. A test that checks File() must therefore pass the constant
// itself; an equal literal written out again may sit at another address.
constexpr const char* kFactoryPath =
    "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";
constexpr const char* kObjclientPath = "oru/rtl/error_handling/../objclient";

// Rows of different classes share one table through the base pointer. The conversion from
// make_shared keeps the deleter of the concrete class, so each row is destroyed as what it was
// made.
struct WhatCase {
    std::shared_ptr<oru::Exception> exception;
    const char* what;
};

TEST(FrameworkExceptions, WhatNamesTheClass) {
    const WhatCase cases[] = {
        {std::make_shared<oru::ResultCodeException>(kFactoryPath, 1, 0), "ResultCodeException"},
        {std::make_shared<oru::SystemException>(kFactoryPath, 1, 0, string16_t(u"d")), "SystemException"},
        {std::make_shared<oru::GetInterfaceException>(1u, kFactoryPath, 1, 0), "GetInterfaceException"},
        {std::make_shared<oru::CheckFailedException>(kFactoryPath, 1), "CheckFailedException"},
        {std::make_shared<oru::RuntimeError>(kFactoryPath, 1), "RuntimeError"},
        {std::make_shared<oru::contract::Exception>(kFactoryPath, 1), "ContractException"},
        {std::make_shared<oru::contract::RequireViolation>(kFactoryPath, 1), "RequireViolation"},
        {std::make_shared<oru::contract::InvariantViolation>(kFactoryPath, 1), "InvariantViolation"},
        {std::make_shared<oru::contract::EnsureViolation>(kFactoryPath, 1), "EnsureViolation"},
    };
    // The call goes through the base pointer, so a class that forgot to override what() would
    // answer with the name of its parent. EXPECT_STREQ compares the characters; the addresses of
    // the two literals do not matter.
    for (const WhatCase& c : cases) EXPECT_STREQ(c.exception->what(), c.what);
}

TEST(FrameworkExceptions, ConstructorsRecordTheThrowSite) {
    const oru::CheckFailedException check(kFactoryPath, 28);
    EXPECT_EQ(check.File(), kFactoryPath);  // the static text itself, not a copy
    EXPECT_EQ(check.Line(), 28);
    EXPECT_TRUE(check.Description().empty());
    // A description left out is an empty string without an allocator, so a default-made exception
    // holds no reference to a host object.
    EXPECT_EQ(check.Description().get_allocator().get(), nullptr);
    EXPECT_EQ(check.Nested(), nullptr);

    // The line and the code are both int, so swapping them still compiles. Distinct values for id,
    // line and code make a mixed-up member show here.
    const oru::GetInterfaceException lookup(0x9cca5603u, kObjclientPath, 104, static_cast<int>(0x80000043u));
    EXPECT_EQ(lookup.Iid(), 0x9cca5603u);
    EXPECT_EQ(lookup.Code(), static_cast<int>(0x80000043u));
    EXPECT_EQ(lookup.File(), kObjclientPath);
    EXPECT_EQ(lookup.Line(), 104);

    const oru::SystemException system(kFactoryPath, 7, static_cast<int>(0x80000046u), string16_t(u"Null tracer"));
    EXPECT_EQ(Utf8(system.Description()), "Null tracer");
    EXPECT_EQ(system.Code(), static_cast<int>(0x80000046u));
}

struct TextCase {
    std::shared_ptr<oru::Exception> exception;
    const char* text;
};

// Returns an owning raw pointer, which the table below hands straight to a shared_ptr. File and
// line are fixed because Text() shows neither. The code is taken as unsigned so that values with
// the top bit set can be written in hex without a cast in each row.
oru::Exception* Code(unsigned code, const char16_t* description = u"") {
    return new oru::ResultCodeException(kFactoryPath, 1, static_cast<int>(code), string16_t(description));
}

TEST(FrameworkExceptions, TextOfEveryKind) {
    // The description and its colon appear only when the description is not empty. The wording for
    // an unknown code depends on bits 16 to 30: 0x8001010c and 0x00010100 both hold 1 there and
    // count as platform codes, whatever the top bit. 0xffffffff has bit 16 set as well but holds
    // 0x7fff there and gets the general wording, so testing that single bit would not do. An iid
    // is padded to eight lowercase digits: 0x6ef3329 becomes 06ef3329.
    const TextCase cases[] = {
        {std::shared_ptr<oru::Exception>(Code(0x80000046u)), "0x80000046 (Invalid argument)"},
        {std::shared_ptr<oru::Exception>(Code(0x80000046u, u"Null tracer parameter")),
         "Null tracer parameter: 0x80000046 (Invalid argument)"},
        {std::shared_ptr<oru::Exception>(Code(0)), "0x00000000 (No error)"},
        {std::shared_ptr<oru::Exception>(Code(1)), "0x00000001 (False)"},
        {std::shared_ptr<oru::Exception>(Code(0x8000004au)), "0x8000004a (Not matched)"},
        {std::shared_ptr<oru::Exception>(Code(0x8001010cu)), "0x8001010c (Unknown platform result code)"},
        {std::shared_ptr<oru::Exception>(Code(0x00010100u)), "0x00010100 (Unknown platform result code)"},
        {std::shared_ptr<oru::Exception>(Code(0x80010110u)),
         "0x80010110 (Cannot open an anonymous level security token)"},
        {std::shared_ptr<oru::Exception>(Code(0x80000073u)), "0x80000073 (Unknown result code)"},
        {std::shared_ptr<oru::Exception>(Code(2)), "0x00000002 (Unknown result code)"},
        {std::make_shared<oru::SystemException>(kFactoryPath, 1, static_cast<int>(0x80010102u), string16_t(u"open")),
         "open: 0x80010102 (File not found)"},
        {std::make_shared<oru::GetInterfaceException>(0x9cca5603u, kObjclientPath, 104, static_cast<int>(0x80000043u)),
         "0x80000043 (Not implemented): iid:9cca5603"},
        {std::make_shared<oru::GetInterfaceException>(0x6ef3329u, kObjclientPath, 104, static_cast<int>(0x80000001u)),
         "0x80000001 (Interface not supported): iid:06ef3329"},
        {std::make_shared<oru::GetInterfaceException>(0u, kObjclientPath, 104, static_cast<int>(0xffffffffu)),
         "0xffffffff (Unknown result code): iid:00000000"},
        {std::make_shared<oru::CheckFailedException>(kFactoryPath, 1), ""},
        {std::make_shared<oru::RuntimeError>(kFactoryPath, 1, string16_t(u"plain description")), "plain description"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8(c.exception->Text()), c.text);  // through the virtual Text()
    }
}

TEST(FrameworkExceptions, DisplayTextLayout) {
    // The layout is what(), " - ", Text(), ". At ", the file, the line in parentheses and one
    // trailing space. Separators stay when a piece is empty, which is why a check without
    // description reads " - . At", and a null file leaves just "(0)". The smallest int is written
    // as -2147483647 - 1 because 2147483648 does not fit an int; its digits cannot be had by
    // negating the value as an int either.
    const TextCase cases[] = {
        {std::make_shared<oru::CheckFailedException>(kFactoryPath, 28),
         "CheckFailedException - . At "
         "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl(28) "},
        {std::make_shared<oru::CheckFailedException>(
             "content_filtering/services/anti_phishing/heuristic/source/tracer_holder", 45),
         "CheckFailedException - . At content_filtering/services/anti_phishing/heuristic/source/tracer_holder(45) "},
        {std::make_shared<oru::CheckFailedException>("file", -1), "CheckFailedException - . At file(-1) "},
        {std::make_shared<oru::CheckFailedException>(nullptr, 0), "CheckFailedException - . At (0) "},
        {std::make_shared<oru::CheckFailedException>("f", -2147483647 - 1),
         "CheckFailedException - . At f(-2147483648) "},
        {std::make_shared<oru::GetInterfaceException>(0x6ef3329bu, kObjclientPath, 104, static_cast<int>(0x80000043u)),
         "GetInterfaceException - 0x80000043 (Not implemented): iid:6ef3329b. At "
         "oru/rtl/error_handling/../objclient(104) "},
        {std::make_shared<oru::SystemException>("s", 3, static_cast<int>(0x80000046u),
                                                string16_t(u"Null tracer parameter")),
         "SystemException - Null tracer parameter: 0x80000046 (Invalid argument). At s(3) "},
        // A null what() contributes nothing.
        {std::make_shared<CountedException>("w", 4, static_cast<const char*>(nullptr)), " - . At w(4) "},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Utf8(c.exception->DisplayText()), c.text);
    // Texts on the process heap, without allocator.
    EXPECT_EQ(cases[0].exception->DisplayText().get_allocator().get(), nullptr);
}

TEST(FrameworkExceptions, DisplayTextThrowsBadCastForAnUndecodablePath) {
    // Whether the byte 0xe9 decodes depends on the character locale: in a Latin-1 locale it is a
    // letter. The test pins the "C" locale and stops if that is not available, because the
    // expectation below would mean nothing elsewhere.
    test_support::ScopedCtype locale("C");
    ASSERT_TRUE(locale.ok());
    const oru::CheckFailedException check("caf\xe9", 1);
    EXPECT_THROW(check.DisplayText(), std::bad_cast);
}

TEST(FrameworkExceptions, ThrowThroughTheBaseRaisesTheDynamicType) {
    // The counters are static and shared by all tests of the program, so each test that reads them
    // starts from zero. The inner block ends the life of the exceptions before the final
    // comparison.
    CountedException::Reset();
    {
        const oru::GetInterfaceException lookup(0x9cca5603u, kObjclientPath, 104, static_cast<int>(0x80000043u));
        const oru::Exception& base = lookup;
        try {
            // A plain throw of the base object would slice it down to oru::Exception. The handler
            // for the derived type would then not match, and the exception would leave the test.
            // Catching it with the id and code intact shows that the override of the dynamic type
            // did the throwing.
            base.Throw();
            FAIL() << "Throw() returned";
        } catch (const oru::GetInterfaceException& caught) {
            EXPECT_NE(&caught, &lookup);
            EXPECT_EQ(caught.Iid(), 0x9cca5603u);
            EXPECT_EQ(caught.Code(), static_cast<int>(0x80000043u));
            EXPECT_EQ(caught.File(), kObjclientPath);
            EXPECT_EQ(caught.Line(), 104);
        }

        const oru::SystemException system("s", 9, static_cast<int>(0x80010101u), string16_t(u"a description of 20+"));
        const oru::Exception& system_base = system;
        try {
            system_base.Throw();
        } catch (const oru::ResultCodeException& caught) {
            EXPECT_EQ(typeid(caught), typeid(oru::SystemException));
            EXPECT_EQ(caught.Code(), static_cast<int>(0x80010101u));
            EXPECT_EQ(Utf8(caught.Description()), "a description of 20+");
            // Different addresses show that the thrown copy has its own character buffer and stays
            // valid when the original goes away.
            EXPECT_NE(caught.Description().data(), system.Description().data());
        }

        const oru::RuntimeError outer("o", 1, string16_t(), new CountedException("n", 2));
        try {
            static_cast<const oru::Exception&>(outer).Throw();
        } catch (const oru::RuntimeError& caught) {
            ASSERT_NE(caught.Nested(), nullptr);
            EXPECT_NE(caught.Nested(), outer.Nested());
            EXPECT_EQ(caught.Nested()->Line(), 2);
        }
    }
    // Only equality is asked for, not a fixed number, because how many copies a throw makes is not
    // part of what is tested. A leaked or doubly destroyed nested object would unbalance the two
    // counts.
    EXPECT_EQ(CountedException::s_made, CountedException::s_destroyed);
}

TEST(FrameworkExceptions, CloneMakesTheMostDerivedType) {
    const oru::contract::RequireViolation require("r", 5, string16_t(u"x"));
    // Clone() returns an object the caller owns, so it goes into a unique_ptr at once. It is
    // called through the base to prove that the virtual override picks the type.
    std::unique_ptr<oru::Exception> clone(static_cast<const oru::Exception&>(require).Clone());
    EXPECT_EQ(typeid(*clone), typeid(oru::contract::RequireViolation));
    EXPECT_EQ(clone->Line(), 5);
    EXPECT_EQ(Utf8(clone->Description()), "x");
    EXPECT_NE(dynamic_cast<oru::contract::Exception*>(clone.get()), nullptr);
}

TEST(FrameworkExceptions, CopiesOwnIndependentNestedChains) {
    CountedException::Reset();
    {
        // outer -> middle -> inner
        auto* outer =
            new oru::RuntimeError("o", 1, string16_t(), new CountedException("m", 2, new CountedException("i", 3)));
        // Only the nested objects are counted, not the RuntimeError around them: middle and inner
        // make 2, and copying the outer one copies both again, which gives 4.
        EXPECT_EQ(CountedException::s_made, 2);
        auto* copy = new oru::RuntimeError(*outer);
        EXPECT_EQ(CountedException::s_made, 4);
        ASSERT_NE(copy->Nested(), nullptr);
        ASSERT_NE(copy->Nested()->Nested(), nullptr);
        EXPECT_NE(copy->Nested(), outer->Nested());
        EXPECT_NE(copy->Nested()->Nested(), outer->Nested()->Nested());
        EXPECT_EQ(copy->Nested()->Nested()->Line(), 3);
        EXPECT_EQ(copy->Nested()->Nested()->Nested(), nullptr);

        // The original is deleted first. Were any link of the chain shared, the next reads through
        // the copy would touch freed memory and the later delete would free it twice.
        delete outer;
        EXPECT_EQ(CountedException::s_destroyed, 2);
        EXPECT_EQ(copy->Nested()->Nested()->Line(), 3);  // the copy's chain is its own
        delete copy;
    }
    EXPECT_EQ(CountedException::s_made, 4);
    EXPECT_EQ(CountedException::s_destroyed, 4);
}

TEST(FrameworkExceptions, FailedCopiesLeakNothing) {
    CountedException::Reset();
    // Declared outside the block so that it outlives every string drawing on it; the reference and
    // block counts at the end are meaningful only once those strings are gone.
    heurap::host::Allocator allocator;
    {
        const string16_t description(u"a description on the host heap", oru::Allocator<char16_t>(&allocator));
        // The description is built before failures are switched on, since it needs a block from
        // this allocator itself. FailFrom(1) refuses from the next allocation on, and FailFrom(0)
        // serves again.
        allocator.FailFrom(1);

        // The constructor owns the nested exception even when it fails.
        EXPECT_THROW(oru::RuntimeError("f", 1, description, new CountedException("n", 1)), std::bad_alloc);
        EXPECT_EQ(CountedException::s_made, 1);
        // An object whose constructor throws never gets its own destructor call, so ordinary
        // destruction of the RuntimeError cannot free the nested exception. One destruction for
        // one construction shows that the failure path does it, and does it once.
        EXPECT_EQ(CountedException::s_destroyed, 1);

        allocator.FailFrom(0);
        const oru::SystemException system("s", 2, 5, description);
        EXPECT_EQ(system.Description().get_allocator().get(), &allocator);  // shares the allocator
        allocator.FailFrom(1);

        // A copy that cannot copy its description: Throw() raises bad_alloc.
        EXPECT_THROW(static_cast<const oru::Exception&>(system).Throw(), std::bad_alloc);
        EXPECT_THROW(static_cast<const oru::Exception&>(system).Clone(), std::bad_alloc);
        allocator.FailFrom(0);
    }
    EXPECT_EQ(CountedException::s_made, CountedException::s_destroyed);
    // Zero references means that the failed copies also gave back the allocator handles they had
    // taken, not just their memory.
    EXPECT_EQ(allocator.References(), 0);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

}  // namespace
