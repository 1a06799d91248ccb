// NullTracer: refuses every message, counts nothing, answers its interfaces
// without taking references.
#include "oru/detail/null_tracer.h"

#include <gtest/gtest.h>

#include "oru/interfaces/iallocator.h"
#include "oru/trace/trace_statement.h"

namespace {

// Calls the tracer directly and through the trace macro. Messages are refused with their arguments
// left untouched, and reference calls return a fixed number, so callers can use it like any other
// tracer without balancing references.
TEST(NullTracerTest, RefusesEveryMessageAndTouchesNothing) {
    oru::detail::NullTracer tracer;
    char byte = 'x';
    char* buffer = &byte;
    EXPECT_EQ(tracer.PrepareMsg(oru::ITracer::Error, &buffer, 512), static_cast<int>(0x80000042u));
    EXPECT_EQ(buffer, &byte);
    EXPECT_EQ(tracer.TraceMsg(&byte, 1), static_cast<int>(0x80000042u));
    EXPECT_EQ(byte, 'x');

    bool evaluated = false;
    // The comma expression sets the flag if the streamed operand is evaluated at all, so a refused
    // message must also spare the cost of building its text.
    ORU_TRACE(&tracer, oru::ITracer::Error) << (evaluated = true, "never");
    EXPECT_FALSE(evaluated);
}

TEST(NullTracerTest, CountsNothing) {
    oru::detail::NullTracer tracer;
    EXPECT_EQ(tracer.AddRef(), 10);
    EXPECT_EQ(tracer.AddRef(), 10);
    EXPECT_EQ(tracer.Release(), 10);
}

TEST(NullTracerTest, AnswersObjectAndTracerOnly) {
    oru::detail::NullTracer tracer;
    for (unsigned iid : {0u, oru::ITracer::IID}) {
        void* out = nullptr;
        EXPECT_EQ(tracer.QueryInterface(iid, &out), 0);
        EXPECT_EQ(out, static_cast<oru::ITracer*>(&tracer));
    }
    void* out = &out;
    EXPECT_EQ(tracer.QueryInterface(oru::IAllocator::IID, &out), static_cast<int>(0x80000001u));
    // An unsupported id leaves the out pointer as it was.
    EXPECT_EQ(out, &out);
    // The id is examined before the pointer: an unsupported id gives 0x80000001 even with null,
    // and only a supported one gets as far as 0x80000046.
    EXPECT_EQ(tracer.QueryInterface(oru::IAllocator::IID, nullptr), static_cast<int>(0x80000001u));
    EXPECT_EQ(tracer.QueryInterface(0, nullptr), static_cast<int>(0x80000046u));
    EXPECT_EQ(tracer.QueryInterface(oru::ITracer::IID, nullptr), static_cast<int>(0x80000046u));
}

}  // namespace
