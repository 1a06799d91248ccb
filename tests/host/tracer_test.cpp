// The host library's tracer holds a module to the trace protocol: it records
// each line's level, sizes and exact bytes, hands out fresh buffers of exactly
// the size asked, moves and poisons on every enlargement, refuses or fails
// as told, and reports every protocol fault it sees.
#include "heurap_host/tracer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "oru/result_codes.h"

namespace {

using heurap::host::TraceCall;
using heurap::host::TraceMessage;
using heurap::host::Tracer;

// Writes `text` as one message at `level` through the three-step protocol.
int Trace(Tracer& tracer, unsigned level, const std::string& text) {
    char* buffer = nullptr;
    const int prepared = tracer.PrepareMsg(level, &buffer, 512);
    // Success may come without a buffer, as FailPrepareMsg(0) arranges, so both are checked. A
    // return of 0 therefore does not prove that a message was submitted.
    if (prepared != 0 || buffer == nullptr) return prepared;
    // The 512 bytes asked for are the limit: `text` must not be longer, as nothing here enlarges
    // the buffer.
    std::memcpy(buffer, text.data(), text.size());
    return tracer.TraceMsg(buffer, static_cast<unsigned>(text.size()));
}

TEST(HostTracer, RecordsLevelSizesAndExactBytes) {
    Tracer tracer;
    // The explicit length keeps the zero byte and the `c`; built from the bare literal, the string
    // would end after 3 bytes.
    ASSERT_EQ(Trace(tracer, 800, std::string("a\tb\0c", 5)), 0);
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].level, 800u);
    EXPECT_EQ(messages[0].sizes, std::vector<unsigned>{512});
    EXPECT_EQ(messages[0].text, std::string("a\tb\0c", 5));
    const auto calls = tracer.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, TraceCall::Kind::Prepare);
    EXPECT_EQ(calls[1].kind, TraceCall::Kind::Trace);
    EXPECT_EQ(calls[1].size, 5u);
    EXPECT_TRUE(tracer.Faults().empty());
    EXPECT_EQ(tracer.OpenMessages(), 0u);
}

TEST(HostTracer, DeclinesLevelsAboveTheHighestLevel) {
    Tracer tracer(700);
    char* buffer = nullptr;
    EXPECT_EQ(tracer.PrepareMsg(800, &buffer, 512), oru::result::False);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(Trace(tracer, 700, "x"), 0);
    tracer.SetMaxLevel(300);
    EXPECT_EQ(Trace(tracer, 500, "y"), oru::result::False);
    EXPECT_EQ(tracer.MessageCount(), 1u);
    // One declined PrepareMsg at 800, a PrepareMsg and a TraceMsg for "x", and one declined
    // PrepareMsg at 500: declined calls are counted as calls but not as messages.
    EXPECT_EQ(tracer.CallCount(), 4u);
}

TEST(HostTracer, BuffersAreFreshAndExactlyTheSizeAskedFor) {
    Tracer tracer;
    char* buffer = nullptr;
    ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 3), 0);
    // The cast matters where char is signed: 0xcd would read as -51 and never match.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<unsigned char>(buffer[i]), 0xcdu) << i;
    EXPECT_EQ(static_cast<unsigned char>(buffer[3]), 0xa5u) << "a guard byte right after the size asked for";
    buffer[2] = 'x';
    ASSERT_EQ(tracer.TraceMsg(buffer, 3), 0);
    EXPECT_TRUE(tracer.Faults().empty());
    // The two bytes never written keep their fill and are recorded as they are, so a caller that
    // submits more than it wrote shows up in the text.
    EXPECT_EQ(tracer.Messages()[0].text, "\xcd\xcdx");
}

TEST(HostTracer, EnlargementMovesContentAndPoisonsTheOldBlock) {
    Tracer tracer;
    char* buffer = nullptr;
    ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 4), 0);
    std::memcpy(buffer, "abcd", 4);
    char* old = buffer;
    ASSERT_EQ(tracer.PrepareMsg(1000, &buffer, 8), 0);
    EXPECT_NE(buffer, old);
    EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
    // This read needs the old block to remain allocated after the move; the tracer holds on to it,
    // filled with 0xdd, which also lets it notice later writes through the old pointer.
    EXPECT_EQ(static_cast<unsigned char>(old[0]), 0xddu) << "the old block is poisoned";
    std::memcpy(buffer + 4, "efgh", 4);
    ASSERT_EQ(tracer.TraceMsg(buffer, 8), 0);
    const auto messages = tracer.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "abcdefgh");
    EXPECT_EQ(messages[0].sizes, (std::vector<unsigned>{4, 8}));
    EXPECT_TRUE(tracer.Faults().empty());
}

TEST(HostTracer, ReportsProtocolFaults) {
    struct Case {
        const char* name;
        void (*run)(Tracer&);
        const char* fault;
    };
    const Case cases[] = {
        {"write past the end",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             b[4] = 'x';
             // A second stray byte gives no second fault; the one report names the first damaged
             // offset, 4 here and -3 in the next case.
             b[6] = 'x';
             t.TraceMsg(b, 4);
         },
         "guard bytes of a buffer overwritten (a buffer of 4 bytes, overwritten at offset 4)"},
        {"write before the start",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             b[-3] = 'x';
             b[-1] = 'x';
             t.TraceMsg(b, 4);
         },
         "guard bytes of a buffer overwritten (a buffer of 4 bytes, overwritten at offset -3)"},
        {"submit a buffer twice",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             t.TraceMsg(b, 1);
             EXPECT_EQ(t.TraceMsg(b, 1), oru::result::InvalidArgument);
         },
         "TraceMsg of a buffer already submitted (a second TraceMsg of one message)"},
        {"length beyond the buffer",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             // An oversized length still ends the message, since the loop below expects none left
             // open.
             t.TraceMsg(b, 5);
         },
         "TraceMsg length 5 beyond the buffer size 4"},
        {"write through a stale buffer",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             char* old = b;
             t.PrepareMsg(1000, &b, 8);
             // The write itself cannot be intercepted; it shows as a changed poison byte in the
             // block the tracer kept.
             old[0] = 'x';
             t.TraceMsg(b, 1);
         },
         "write through a stale buffer after its enlargement"},
        {"submit a stale buffer",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             char* old = b;
             t.PrepareMsg(1000, &b, 8);
             EXPECT_EQ(t.TraceMsg(old, 1), oru::result::InvalidArgument);
             // The refused stale buffer leaves the message open, so the current one is submitted
             // to bring OpenMessages back to 0.
             t.TraceMsg(b, 1);
         },
         "TraceMsg of a stale buffer, moved away by an enlargement"},
        {"submit a foreign buffer",
         [](Tracer& t) {
             char foreign[4] = {};
             EXPECT_EQ(t.TraceMsg(foreign, 1), oru::result::InvalidArgument);
         },
         "TraceMsg of a buffer the tracer did not hand out"},
        {"submit a null buffer", [](Tracer& t) { EXPECT_EQ(t.TraceMsg(nullptr, 3), oru::result::InvalidArgument); },
         "TraceMsg with a null buffer (length 3)"},
        {"enlarge at a message level",
         [](Tracer& t) {
             char* b = nullptr;
             t.PrepareMsg(800, &b, 4);
             // This counts as an enlargement because `b` already holds a buffer, whatever the
             // level says; the wrong level is reported, and the message can still be submitted.
             t.PrepareMsg(800, &b, 8);
             t.TraceMsg(b, 1);
         },
         "enlargement requested at level 800, not 1000"},
        {"reserved level-query operation", [](Tracer& t) { EXPECT_EQ(t.Reserved1(), oru::result::NotImplemented); },
         "a reserved operation of ITraceLevelQuery was called"},
    };
    for (const Case& c : cases) {
        Tracer tracer;
        c.run(tracer);
        const auto faults = tracer.Faults();
        ASSERT_EQ(faults.size(), 1u) << c.name;
        EXPECT_EQ(faults[0], c.fault) << c.name;
        EXPECT_EQ(tracer.OpenMessages(), 0u) << c.name;
    }
}

TEST(HostTracer, RefusedEnlargementsKeepTheBufferOrTakeIt) {
    // Every enlargement is refused, not only the first: each case refuses two
    // messages' enlargements in a row.
    struct Case {
        const char* name;
        bool null_buffer;
    };
    for (const Case& c : {Case{"keeps", false}, Case{"takes", true}}) {
        Tracer tracer;
        // The refusal stands for both messages below, and null_buffer decides whether the caller
        // keeps its buffer or finds null in its place.
        tracer.RefuseEnlargements(oru::result::OutOfMemory, c.null_buffer);
        for (int message = 0; message < 2; ++message) {
            char* buffer = nullptr;
            ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 4), 0) << c.name;
            std::memcpy(buffer, "abcd", 4);
            char* before = buffer;
            EXPECT_EQ(tracer.PrepareMsg(1000, &buffer, 1024), oru::result::OutOfMemory) << c.name;
            EXPECT_EQ(buffer, c.null_buffer ? nullptr : before) << c.name;
            // With the buffer taken there is nothing to submit. The tracer closes that message
            // itself, which is why OpenMessages is 0 below and no message is recorded.
            if (!c.null_buffer) {
                ASSERT_EQ(tracer.TraceMsg(buffer, 4), 0) << c.name;
            }
        }
        EXPECT_EQ(tracer.OpenMessages(), 0u) << c.name;
        EXPECT_TRUE(tracer.Faults().empty()) << c.name;
        const auto messages = tracer.Messages();
        ASSERT_EQ(messages.size(), c.null_buffer ? 0u : 2u) << c.name;
        for (const TraceMessage& m : messages) {
            EXPECT_EQ(m.text, "abcd") << c.name;
            // The refused 1024 is listed as well, so sizes records what was asked for, not what
            // was granted; the text still fits the first 4 bytes.
            EXPECT_EQ(m.sizes, (std::vector<unsigned>{4, 1024})) << c.name;
        }
    }
}

TEST(HostTracer, OversizedRequestsAreAnsweredAsExhaustion) {
    Tracer tracer;
    char* buffer = nullptr;
    EXPECT_EQ(tracer.PrepareMsg(800, &buffer, 0xffffffffu), oru::result::OutOfMemory);
    EXPECT_EQ(buffer, nullptr);
    ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 8), 0);
    char* before = buffer;
    // One byte over the limit is refused like exhaustion, and the message stays usable with its
    // 8-byte buffer.
    EXPECT_EQ(tracer.PrepareMsg(1000, &buffer, Tracer::kMaxBufferSize + 1), oru::result::OutOfMemory);
    EXPECT_EQ(buffer, before);
    // A length of 0 is accepted and raises no fault.
    EXPECT_EQ(tracer.TraceMsg(buffer, 0), 0);
    EXPECT_TRUE(tracer.Faults().empty());
}

TEST(HostTracer, FailedPrepareMsgGivesNoBuffer) {
    // 0 is the odd case: PrepareMsg reports success yet gives no buffer, so a caller that looks
    // only at the result would write through null.
    for (const int result : {0, static_cast<int>(0x80000042u)}) {
        Tracer tracer;
        tracer.FailPrepareMsg(result);
        char* buffer = nullptr;
        EXPECT_EQ(tracer.PrepareMsg(300, &buffer, 512), result);
        EXPECT_EQ(buffer, nullptr);
        tracer.AcceptPrepareMsg();
        EXPECT_EQ(Trace(tracer, 300, "ok"), 0);
        EXPECT_EQ(tracer.MessageCount(), 1u);
    }
}

TEST(HostTracer, AnswersBothInterfacesOnOneCount) {
    Tracer tracer(600);
    void* out = nullptr;
    ASSERT_EQ(tracer.QueryInterface(ITraceLevelQuery::IID, &out), 0);
    // The void pointer holds the address of the ITraceLevelQuery part, so it must be cast to that
    // type first; a cast straight to Tracer would be off where the two addresses differ.
    auto* query = static_cast<ITraceLevelQuery*>(out);
    int level = 0;
    EXPECT_EQ(query->GetTraceLevel(&level), 0);
    EXPECT_EQ(level, 600);
    EXPECT_EQ(tracer.LevelQueries(), 1u);
    ASSERT_EQ(tracer.QueryInterface(oru::IObject::IID, &out), 0);
    EXPECT_EQ(out, static_cast<oru::ITracer*>(&tracer));
    // One reference from each query; the two Release calls go through different interfaces and
    // still bring the shared count to 0.
    EXPECT_EQ(tracer.References(), 2);
    query->Release();
    static_cast<oru::ITracer*>(out)->Release();
    EXPECT_EQ(tracer.References(), 0);

    tracer.AnswerLevelQuery(false);
    // Any non-null value will do: it shows that the refused query writes null itself.
    out = &tracer;
    EXPECT_EQ(tracer.QueryInterface(ITraceLevelQuery::IID, &out), oru::result::NoInterface);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(tracer.References(), 0);
}

TEST(HostTracer, ObserverSeesEachMessageAndRecordingCanBeOff) {
    Tracer tracer;
    std::vector<std::string> seen;
    tracer.SetObserver([&seen](const TraceMessage& m) { seen.push_back(m.text); });
    // Turning recording off stops only the stored messages and calls; the observer is still told
    // of each message.
    tracer.SetRecording(false);
    EXPECT_EQ(Trace(tracer, 800, "one"), 0);
    EXPECT_EQ(Trace(tracer, 800, "two"), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(tracer.MessageCount(), 0u);
    EXPECT_EQ(tracer.CallCount(), 0u);
}

// A refusal that hands back a smaller block breaks the protocol on the
// host's side: the module still writes into the bytes it held (the tagging
// tracer's 22-byte prefix first), so what follows is the host's doing too.
TEST(HostTracer, ARefusalWithASmallerBlockIsTheHostsOwnViolation) {
    Tracer tracer;
    Tracer::Enlargement smaller;
    smaller.kind = Tracer::Enlargement::Kind::RefuseSmaller;
    smaller.size = 5;
    tracer.PlanEnlargements({smaller});
    char* buffer = nullptr;
    // 534 is 512 plus the 22-byte prefix, and the 1046 asked for below is 1024 plus the same 22.
    ASSERT_EQ(tracer.PrepareMsg(800, &buffer, 534), 0);
    std::memcpy(buffer, "anti_phishing_service\t", 22);
    EXPECT_NE(tracer.PrepareMsg(oru::ITracer::BufferEnlarge, &buffer, 1046), 0);
    ASSERT_NE(buffer, nullptr);
    // The prefix written again as the module does, into what it still takes
    // for its 534 bytes; the guard bytes behind the 5 catch it.
    std::memcpy(buffer, "anti_phishing_service\t", 16 + 5);
    // Of the 21 bytes just copied, 5 fit the block and the other 16 ran past its end. A length of
    // 5 stays inside the block, so TraceMsg itself accepts it.
    EXPECT_EQ(tracer.TraceMsg(buffer, 5), 0);
    // Damaged guard bytes otherwise count as a fault of the caller; here they follow from the
    // host's refusal and are listed as a host violation instead.
    EXPECT_EQ(tracer.Faults(), std::vector<std::string>()) << "no fault of the module";
    const std::vector<std::string> violations = tracer.HostViolations();
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_NE(violations[0].find("smaller block (5 of the 534 bytes held)"), std::string::npos) << violations[0];
    EXPECT_NE(violations[1].find("guard bytes"), std::string::npos) << violations[1];
    tracer.ClearRecords();
    EXPECT_TRUE(tracer.HostViolations().empty());
}

}  // namespace
