// Exception texts and exception management when the process heap runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "oru/boundary/manage_exception.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/interfaces/itracer.h"
#include "tests/oru/exception/exception_test_support.h"
#include "tests/support/heapfail/failing_malloc.h"

namespace {

using oru::types::string16_t;

// Long enough that every piece of the display text needs a heap block.
constexpr const char* kLongPath = "content_filtering/services/anti_phishing/heuristic/source/anti_phishing_service_factory_impl";
constexpr const char* kMessage = "Exception during object construction: ";
constexpr const char* kReplacement = "<Exception display text conversion error>";

// A tracer with one static buffer: it allocates nothing, so only the code
// under test meets the failing heap.
class StaticTracer final : public oru::ITracer {
public:
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int QueryInterface(unsigned, void**) override { return static_cast<int>(0x80000001u); }
    int PrepareMsg(unsigned, char** buffer, unsigned size) override {
        if (size > sizeof m_buffer) return 1;
        *buffer = m_buffer;
        return 0;
    }
    int TraceMsg(char* buffer, unsigned length) override {
        std::memcpy(m_record, buffer, length);
        m_length = length;
        ++m_messages;
        return 0;
    }
    int messages() const { return m_messages; }
    std::string text() const { return std::string(m_record, m_length); }

private:
    char m_buffer[4096];
    char m_record[4096];
    unsigned m_length = 0;
    int m_messages = 0;
};

TEST(ExceptionHeapFailure, DisplayTextIsEmptyWhenTheHeapRunsOut) {
    const oru::GetInterfaceException lookup(0x6ef3329bu, kLongPath, 104, static_cast<int>(0x80000043u));
    const std::string full = exception_test::Utf8(lookup.DisplayText());
    ASSERT_FALSE(full.empty());

    for (bool fail_later : {false, true}) {
        std::size_t n = 1;
        for (;; ++n) {
            heapfail::Arm(n, fail_later);
            const string16_t text = lookup.DisplayText();  // does not throw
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
        heapfail::Arm(1, true);
        const int code = oru::ManageException();
        heapfail::Disarm();
        EXPECT_EQ(code, static_cast<int>(0x80000072u));
        EXPECT_EQ(heapfail::Count(), 0u);
    }
}

TEST(ExceptionHeapFailure, TracedCodeIsKeptAndEachExceptionDegradesAlone) {
    const oru::RuntimeError chain(kLongPath, 1, string16_t(u"first description"),
                                  new oru::GetInterfaceException(0x9cca5603u, kLongPath, 2, static_cast<int>(0x80000043u)));
    const auto piece = [](const oru::Exception& e) { return exception_test::Utf8(e.DisplayText()); };
    const std::string first = piece(chain);
    const std::string second = piece(*chain.Nested());
    std::set<std::string> expected;
    for (const std::string& a : {first, std::string(), std::string(kReplacement)})
        for (const std::string& b : {second, std::string(), std::string(kReplacement)})
            expected.insert(kMessage + a + ";" + b);

    StaticTracer tracer;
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
        EXPECT_EQ(tracer.messages(), static_cast<int>(n));
        if (!heapfail::Triggered()) {
            EXPECT_EQ(tracer.text(), kMessage + first + ";" + second);
            break;
        }
        EXPECT_EQ(expected.count(tracer.text()), 1u) << "allocation " << n << ": " << tracer.text();
        seen.insert(tracer.text());
    }
    // Both ways of degrading were met: an empty display text and the stand-in.
    EXPECT_EQ(seen.count(kMessage + std::string() + ";" + second), 1u);
    EXPECT_EQ(seen.count(kMessage + std::string(kReplacement) + ";" + second), 1u);
}

}  // namespace
