// The small host pieces: the quiet tracer, the IIO stub, the snapshot of a
// host, and the texts a host shows.
#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "heurap_host/io_stub.h"
#include "heurap_host/quiet_tracer.h"
#include "heurap_host/result_text.h"
#include "heurap_host/visible_bytes.h"
#include "oru/result_codes.h"

namespace {

using namespace heurap::host;

// Takes the small host pieces one at a time and checks the edges of what they accept, count and
// print. The quiet tracer and the IO stub are driven through their interfaces, the host snapshot
// is compared before and after a change, and the text helpers are given fixed input.
TEST(HostQuietTracer, AcceptsWithinItsLevelIntoOneBufferPerThread) {
    QuietTracer tracer(800);
    char* buffer = nullptr;
    ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 534), 0);
    ASSERT_NE(buffer, nullptr);
    char* first = buffer;
    // The capacity itself is still accepted; one byte more gives OutOfMemory and leaves the
    // caller's pointer as it was.
    EXPECT_EQ(tracer.PrepareMsg(1000, &buffer, QuietTracer::kCapacity), 0);
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(tracer.PrepareMsg(1000, &buffer, QuietTracer::kCapacity + 1), oru::result::OutOfMemory);
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(tracer.TraceMsg(buffer, 10), 0);

    tracer.SetMaxLevel(700);
    buffer = nullptr;
    // With the limit lowered to 700, level 800 is declined with False, which is not an error, and
    // no buffer is handed out.
    EXPECT_EQ(tracer.PrepareMsg(800, &buffer, 512), oru::result::False);
    EXPECT_EQ(buffer, nullptr);

    void* out = nullptr;
    ASSERT_EQ(tracer.QueryInterface(ITraceLevelQuery::IID, &out), 0);
    int level = 0;
    static_cast<ITraceLevelQuery*>(out)->GetTraceLevel(&level);
    EXPECT_EQ(level, 700);
    // The level query shares the tracer's count, so this Release brings the tracer back to zero.
    static_cast<ITraceLevelQuery*>(out)->Release();
    EXPECT_EQ(tracer.References(), 0);
}

TEST(HostIoStub, RecordsEveryCall) {
    IoStub io;
    EXPECT_EQ(io.Calls(), 0u);
    void* out = nullptr;
    EXPECT_EQ(io.QueryInterface(0, &out), 0);
    EXPECT_EQ(io.References(), 1);
    io.Release();
    EXPECT_EQ(io.QueryInterface(oru::ITracer::IID, &out), oru::result::NoInterface);
    // The two queries and the Release make three; the refused query counts too, while reading
    // References does not.
    EXPECT_EQ(io.Calls(), 3u);
    EXPECT_EQ(io.References(), 0);
}

TEST(HostCountsTest, SnapshotAndDescription) {
    Host host;
    const HostCounts start = host.Counts();
    void* block = host.allocator.Allocate(48);
    host.tracer.AddRef();
    HostCounts now = host.Counts();
    EXPECT_NE(now, start);
    EXPECT_EQ(Describe(now), "allocator refs 0, tracer refs 1, locator refs 0, io refs 0, blocks 1 (48 bytes)");
    host.allocator.Free(block);
    host.tracer.Release();
    EXPECT_EQ(host.Counts(), start);
}

TEST(HostTexts, VisibleBytesAndResultText) {
    EXPECT_EQ(VisibleBytes(std::string("a\tb\\c\n\r\x01\xff", 9)), "a\\tb\\\\c\\n\\r\\x01\\xff");
    EXPECT_EQ(ResultText(0), "0x00000000 (No error)");
    EXPECT_EQ(ResultText(oru::result::Unexpected), "0x80000040 (Unexpected)");
    EXPECT_EQ(ResultText(static_cast<int>(0x8000004au)), "0x8000004a (Not matched)");
    EXPECT_EQ(ResultText(static_cast<int>(0x8001010cu)), "0x8001010c (Unknown platform result code)");
}

}  // namespace
