// Exception texts and exception management when the process heap runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "heurap_host/tracer.h"
#include "host/heapfail/failing_malloc.h"
#include "oru/boundary/manage_exception.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/interfaces/itracer.h"
#include "tests/oru/exception/exception_test_support.h"

namespace {

using oru::types::string16_t;

// Long enough that every piece of the display text needs a heap block.
constexpr const char* kLongPath =
    "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";
// ManageException puts this text first in the traced line, so each expected line below starts with
// it.
constexpr const char* kMessage = "Exception during object construction: ";
// Compared as part of whole traced lines, so it has to match the text ManageException writes,
// character for character.
constexpr const char* kReplacement = "<Exception display text conversion error>";

TEST(ExceptionHeapFailure, DisplayTextIsEmptyWhenTheHeapRunsOut) {
    const oru::GetInterfaceException lookup(0x6ef3329bu, kLongPath, 104, static_cast<int>(0x80000043u));
    const std::string full = exception_test::Utf8(lookup.DisplayText());
    ASSERT_FALSE(full.empty());

    // The sweep runs once for each value of the flag given to Arm, since giving up cleanly must
    // not depend on what later allocations do.
    for (bool fail_later : {false, true}) {
        std::size_t n = 1;
        // No upper bound is needed: once n exceeds the number of allocations DisplayText makes,
        // nothing triggers and the loop breaks. With six allocations, n = 1 to 6 fail and n = 7
        // ends the sweep.
        for (;; ++n) {
            heapfail::Arm(n, fail_later);
            const string16_t text = lookup.DisplayText();  // does not throw
            // Disarmed before any check, because Utf8 and the assertions allocate too and would
            // otherwise meet the failure.
            heapfail::Disarm();
            if (!heapfail::Triggered()) {
                EXPECT_EQ(exception_test::Utf8(text), full);
                break;
            }
            EXPECT_TRUE(text.empty()) << "allocation " << n;
            EXPECT_EQ(text.get_allocator().get(), nullptr);
        }
        EXPECT_GT(n, 4u);  // the sweep went through several allocations
    }
}

TEST(ExceptionHeapFailure, TheClassifierAllocatesNothing) {
    try {
        throw oru::RuntimeError(kLongPath, 1);
    } catch (...) {
        // Armed only once the exception is in flight, so the allocations of the throw itself are
        // not counted.
        heapfail::Arm(1, true);
        const int code = oru::ManageException();
        heapfail::Disarm();
        EXPECT_EQ(code, static_cast<int>(0x80000072u));
        EXPECT_EQ(heapfail::Count(), 0u);
    }
}

TEST(ExceptionHeapFailure, TracedCodeIsKeptAndEachExceptionDegradesAlone) {
    const oru::RuntimeError chain(
        kLongPath, 1, string16_t(u"first description"),
        new oru::GetInterfaceException(0x9cca5603u, kLongPath, 2, static_cast<int>(0x80000043u)));
    const auto piece = [](const oru::Exception& e) { return exception_test::Utf8(e.DisplayText()); };
    const std::string first = piece(chain);
    const std::string second = piece(*chain.Nested());
    std::set<std::string> expected;
    for (const std::string& a : {first, std::string(), std::string(kReplacement)})
        for (const std::string& b : {second, std::string(), std::string(kReplacement)})
            expected.insert(kMessage + a + ";" + b);

    // Its blocks and records come from the host heap, which the failing
    // malloc does not reach: only the code under test meets the failures.
    heurap::host::Tracer tracer;
    std::set<std::string> seen;
    for (std::size_t n = 1;; ++n) {
        int code = 0;
        try {
            chain.Throw();
        } catch (...) {
            heapfail::Arm(n);
            code = oru::ManageException(&tracer, oru::ITracer::Error, kMessage);
            heapfail::Disarm();
        }
        EXPECT_EQ(code, static_cast<int>(0x80000072u)) << "allocation " << n;
        const bool triggered = heapfail::Triggered();
        ASSERT_EQ(tracer.MessageCount(), n);
        const std::string text = tracer.Messages().back().text;
        if (!triggered) {
            EXPECT_EQ(text, kMessage + first + ";" + second);
            break;
        }
        EXPECT_EQ(expected.count(text), 1u) << "allocation " << n << ": " << text;
        seen.insert(text);
    }
    // Both ways of degrading were met: an empty display text and the stand-in.
    EXPECT_EQ(seen.count(kMessage + std::string() + ";" + second), 1u);
    EXPECT_EQ(seen.count(kMessage + std::string(kReplacement) + ";" + second), 1u);
}

}  // namespace
