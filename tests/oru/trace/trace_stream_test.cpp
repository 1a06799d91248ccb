// The trace stream and the trace statement against a host tracer that moves
// its buffer on every enlargement, so that a stale pointer shows in the bytes.

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "oru/result_codes.h"
#include "oru/trace/trace_stream.h"
#include "oru/trace/trace_statement.h"
#include "oru/types/basic_string.h"

namespace {

using oru::detail::TraceBufferHolder;
using oru::detail::TraceStream2;

// A host tracer that hands out exactly the requested sizes, moves the content
// to a new block on every enlargement (poisoning the old one) and records
// every request and every submitted message.
class RecordingTracer : public oru::ITracer {
public:
    struct Request {
        unsigned level;
        unsigned size;
    };

    int prepare_result = 0;        // result of a message request
    bool prepare_gives_null = false;  // accept, but leave the buffer null
    int refusals = 0;              // enlargements to refuse (-1: all)
    bool refusal_clears = false;   // a refusal also nulls the buffer

    std::vector<Request> requests;
    std::vector<std::string> messages;

    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int QueryInterface(unsigned, void** out) override {
        *out = nullptr;
        return oru::result::NoInterface;
    }

    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        requests.push_back({level, size});
        if (level != BufferEnlarge) {
            if (prepare_result != 0) return prepare_result;
            *buffer = prepare_gives_null ? nullptr : NewBlock(size, nullptr, 0);
            return 0;
        }
        if (refusals != 0) {
            if (refusals > 0) --refusals;
            if (refusal_clears) *buffer = nullptr;
            return oru::result::OutOfMemory;
        }
        EXPECT_EQ(*buffer, current_) << "enlargement of a buffer the host did not hand out";
        std::string& old = blocks_.back();
        char* moved = NewBlock(size, old.data(), old.size() < size ? old.size() : size);
        std::memset(&blocks_[blocks_.size() - 2][0], 0x5A, blocks_[blocks_.size() - 2].size());
        *buffer = moved;
        return 0;
    }

    int TraceMsg(char* buffer, unsigned length) override {
        EXPECT_EQ(buffer, current_) << "submission of a buffer the host did not hand out";
        EXPECT_LE(length, blocks_.back().size());
        messages.emplace_back(buffer, length);
        current_ = nullptr;
        return 0;
    }

    std::vector<Request> Enlargements() const {
        std::vector<Request> out;
        for (const Request& r : requests)
            if (r.level == BufferEnlarge) out.push_back(r);
        return out;
    }

private:
    char* NewBlock(unsigned size, const char* content, std::size_t n) {
        blocks_.emplace_back(size, '\xEE');
        if (n) std::memcpy(&blocks_.back()[0], content, n);
        current_ = size ? &blocks_.back()[0] : reinterpret_cast<char*>(this);
        return current_;
    }

    std::vector<std::string> blocks_;
    char* current_ = nullptr;
};

// A stream over a buffer the test tracer handed out, as the statement opens it.
struct OpenMessage {
    explicit OpenMessage(RecordingTracer& tracer, unsigned level = oru::ITracer::Debug)
        : holder(Open(tracer, level)), stream(holder) {}
    std::string Text() const { return std::string(stream.data(), stream.length()); }

    static TraceBufferHolder Open(RecordingTracer& tracer, unsigned level) {
        TraceBufferHolder opened;
        tracer.PrepareMsg(level, &opened.buffer, TraceStream2::kInitialCapacity);
        opened.tracer = &tracer;
        return opened;
    }

    TraceBufferHolder holder;
    TraceStream2 stream;
};

TEST(TraceStream, AFreshStreamPadsOneInsertionWithBlanksBeforeIt) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream.width(4);
    m.stream << "ab" << "cd";
    EXPECT_EQ(m.Text(), "  abcd");
}

TEST(TraceStream, NarrowTextIsCopiedByteForByte) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << "ab" << static_cast<const char*>(nullptr) << std::string("c\0d", 3) << "" << std::string();
    EXPECT_EQ(m.Text(), std::string("ab(null)c\0d", 11));
    EXPECT_EQ(tracer.requests.size(), 1u) << "no enlargement for small text";
}

TEST(TraceStream, GrowingPast512AsksOnceForDoubleTheCapacity) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << std::string(500, 'a') << std::string(13, 'b');
    ASSERT_EQ(tracer.Enlargements().size(), 1u);
    EXPECT_EQ(tracer.Enlargements()[0].size, 1024u);
    EXPECT_EQ(m.stream.capacity(), 1024u);
    EXPECT_EQ(m.stream.data(), m.holder.buffer) << "data follows the moved buffer";
    EXPECT_EQ(m.Text(), std::string(500, 'a') + std::string(13, 'b'));
}

TEST(TraceStream, AMessageThatJustFillsTheBufferAsksForNothing) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << std::string(500, 'a') << std::string(12, 'b');
    EXPECT_TRUE(tracer.Enlargements().empty()) << "512 bytes fit the first buffer";
    m.stream << "c";
    ASSERT_EQ(tracer.Enlargements().size(), 1u);
    EXPECT_EQ(tracer.Enlargements()[0].size, 1024u);
}

TEST(TraceStream, OneLargePieceAsksForExactlyItsSize) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << std::string(3000, 'x');
    ASSERT_EQ(tracer.Enlargements().size(), 1u);
    EXPECT_EQ(tracer.Enlargements()[0].size, 3000u);
    EXPECT_EQ(m.Text(), std::string(3000, 'x'));
}

TEST(TraceStream, RefusedEnlargementDiscardsTheMessageAndTheNextPieceAsksAgain) {
    RecordingTracer tracer;
    tracer.refusals = 1;
    OpenMessage m(tracer);
    m.stream << std::string(500, 'a') << std::string(20, 'b');
    EXPECT_EQ(m.stream.length(), 0u);
    EXPECT_EQ(m.stream.capacity(), 0u);
    EXPECT_EQ(m.stream.data(), m.holder.buffer);

    m.stream << "xyz";
    ASSERT_EQ(tracer.Enlargements().size(), 2u);
    EXPECT_EQ(tracer.Enlargements()[1].size, 3u) << "from capacity 0, exactly what is needed";
    m.stream.Complete();
    ASSERT_EQ(tracer.messages.size(), 1u);
    EXPECT_EQ(tracer.messages[0], "xyz");
}

TEST(TraceStream, ARefusedUtf16PieceIsDroppedWholeWithTheMessage) {
    RecordingTracer tracer;
    tracer.refusals = 1;
    OpenMessage m(tracer);
    m.stream << std::string(510, 'a');
    const std::u16string euros(2, u'\u20AC');  // 6 bytes: one enlargement, refused
    m.stream << euros.c_str() << u"\u00E9";
    ASSERT_EQ(tracer.Enlargements().size(), 2u);
    EXPECT_EQ(tracer.Enlargements()[0].size, 1024u);
    EXPECT_EQ(tracer.Enlargements()[1].size, 2u) << "the next text asks for its own measured size";
    m.stream.Complete();
    EXPECT_EQ(tracer.messages, std::vector<std::string>{"\xC3\xA9"});
}

TEST(TraceStream, AfterARefusalThatTookTheBufferNothingIsSubmitted) {
    RecordingTracer tracer;
    tracer.refusals = -1;
    tracer.refusal_clears = true;
    OpenMessage m(tracer);
    m.stream << std::string(600, 'a') << "b";
    EXPECT_EQ(m.stream.data(), nullptr);
    m.stream.Complete();
    EXPECT_TRUE(tracer.messages.empty());
}

TEST(TraceStream, AfterARefusalThatKeptTheBufferAnEmptyMessageIsSubmitted) {
    RecordingTracer tracer;
    tracer.refusals = -1;
    OpenMessage m(tracer);
    m.stream << std::string(600, 'a');
    m.stream.Complete();
    ASSERT_EQ(tracer.messages.size(), 1u);
    EXPECT_EQ(tracer.messages[0], "");
}

TEST(TraceStream, APieceThatWouldOverflowTheLengthIsDroppedAndTheMessageKept) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << "abc";
    EXPECT_EQ(m.stream.Append(UINT32_MAX - 1), nullptr);
    EXPECT_EQ(m.Text(), "abc");
    EXPECT_EQ(tracer.requests.size(), 1u) << "no enlargement is asked for";
}

struct Utf8Case {
    const char* name;
    std::u16string text;
    std::string bytes;
};

TEST(TraceStream, Utf16IsWrittenAsUtf8) {
    const Utf8Case cases[] = {
        {"one of each form", u"\u0041\u00E9\u20AC\U0001F600", "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"form boundaries", std::u16string(u"\u007F\u0080\u07FF\u0800\uFFFF"),
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"first and last supplementary", u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"lone high surrogate at the end", std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDFFF)), "\xED\xBF\xBF"},
        {"high surrogate before a non-surrogate", std::u16string{char16_t(0xDBFF), u'A'}, "\xED\xAF\xBF" "A"},
        {"two high surrogates then a low one", std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
         "\xED\xA0\x80\xF0\x90\x80\x80"},
        {"low before high is two lone units", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "\xED\xB0\x80\xED\xA0\x80"},
        {"a zero unit is a zero byte", std::u16string{u'a', char16_t(0), u'b'}, std::string("a\0b", 3)},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTracer tracer;
        OpenMessage m(tracer);
        oru::detail::stream_insert(m.stream, static_cast<const char*>(nullptr), 0, c.text.data(),
                                   static_cast<unsigned>(c.text.size()));
        EXPECT_EQ(m.Text(), c.bytes);
        EXPECT_EQ(oru::detail::MeasureUtf8(c.text.data(), static_cast<unsigned>(c.text.size())), c.bytes.size());
    }
}

TEST(TraceStream, EncoderStopsBeforeACodePointThatDoesNotFit) {
    const std::u16string text = u"a\u20AC\U0001F600";  // 1 + 3 + 4 bytes
    for (unsigned room = 0; room <= 8; ++room) {
        std::string out(8, '\xFF');
        const unsigned written = oru::detail::EncodeUtf8(text.data(), 4, &out[0], room);
        const unsigned expected = room >= 8 ? 8 : room >= 4 ? 4 : room >= 1 ? 1 : 0;
        EXPECT_EQ(written, expected) << "room " << room;
        EXPECT_EQ(out.substr(written), std::string(8 - written, '\xFF')) << "nothing past what was written";
    }
}

TEST(TraceStream, Utf16TextIsReservedAtOnce) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << std::string(510, 'a');
    const std::u16string euros(400, u'\u20AC');  // 1200 bytes
    m.stream << euros.c_str();
    ASSERT_EQ(tracer.Enlargements().size(), 1u);
    EXPECT_EQ(tracer.Enlargements()[0].size, 1710u);
    EXPECT_EQ(m.stream.length(), 1710u);
    EXPECT_EQ(m.Text().substr(510, 3), "\xE2\x82\xAC");
}

TEST(TraceStream, EmptyAndNullUtf16) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream << u"" << static_cast<const char16_t*>(nullptr);
    oru::detail::stream_insert(m.stream, "pre", 0, u"ignored", 0);
    EXPECT_EQ(m.Text(), "(null)") << "a prefix of length 0 is no prefix";
    EXPECT_EQ(tracer.requests.size(), 1u);
}

struct WidthCase {
    const char* name;
    TraceStream2::fmtflags adjust;
    unsigned width;
    const char* narrow;  // "abc" inserted with fill '*'
    const char* wide;    // prefix "p:" and u"\u00E9" through stream_insert
};

TEST(TraceStream, WidthFillAndAdjustment) {
    const WidthCase cases[] = {
        {"left", TraceStream2::left, 10, "abc*******", "p:\xC3\xA9*******"},
        {"right", TraceStream2::right, 10, "*******abc", "*******p:\xC3\xA9"},
        {"none", 0, 10, "*******abc", "*******p:\xC3\xA9"},
        {"internal", TraceStream2::internal, 10, "*******abc", "p:*******\xC3\xA9"},
        {"left and right", TraceStream2::left | TraceStream2::right, 10, "*******abc", "*******p:\xC3\xA9"},
        {"width equal to the text", TraceStream2::left, 3, "abc", "p:\xC3\xA9"},
        {"width below the text", TraceStream2::right, 1, "abc", "p:\xC3\xA9"},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTracer tracer;
        OpenMessage narrow(tracer);
        narrow.stream.setf(c.adjust, TraceStream2::adjustfield);
        narrow.stream.fill('*');
        narrow.stream.width(c.width);
        narrow.stream << "abc" << "d";
        EXPECT_EQ(narrow.Text(), std::string(c.narrow) + "d") << "the next insertion is not filled";
        EXPECT_EQ(narrow.stream.width(), 0u);

        OpenMessage wide(tracer);
        wide.stream.setf(c.adjust, TraceStream2::adjustfield);
        wide.stream.fill('*');
        wide.stream.width(c.width);
        oru::detail::stream_insert(wide.stream, "p:", 2, u"\u00E9", 1);
        EXPECT_EQ(wide.Text(), c.wide);
        EXPECT_EQ(wide.stream.width(), 0u);
    }
}

TEST(TraceStream, Utf16WidthCountsCodeUnitsNotBytes) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream.fill('*');
    m.stream.width(4);
    m.stream << u"\u00E9";
    EXPECT_EQ(m.Text(), "***\xC3\xA9");
}

TEST(TraceStream, WidthWithEmptyTextWritesOnlyTheFill) {
    RecordingTracer tracer;
    OpenMessage m(tracer);
    m.stream.width(3);
    m.stream << "";
    m.stream.width(2);
    m.stream << u"";
    EXPECT_EQ(m.Text(), "     ");
}

// The statement.

int g_evaluations = 0;
const char* Counted(const char* text) {
    ++g_evaluations;
    return text;
}
const char* Throwing() { throw std::runtime_error("operand failed"); }

TEST(TraceStatement, AcceptedMessageIsRequestedAt512AndSubmittedOnce) {
    RecordingTracer tracer;
    ORU_TRACE(&tracer, oru::ITracer::Info) << "heurap.fk.http: " << u"AppendHtml" << std::string(" (fake)");
    ASSERT_EQ(tracer.requests.size(), 1u);
    EXPECT_EQ(tracer.requests[0].level, 700u);
    EXPECT_EQ(tracer.requests[0].size, 512u);
    ASSERT_EQ(tracer.messages.size(), 1u);
    EXPECT_EQ(tracer.messages[0], "heurap.fk.http: AppendHtml (fake)");
}

TEST(TraceStatement, DeclinedOrAbsentTracerEvaluatesNoOperand) {
    g_evaluations = 0;
    RecordingTracer refusing;
    refusing.prepare_result = oru::result::False;
    ORU_TRACE(&refusing, oru::ITracer::Debug) << Counted("a") << Counted("b");

    RecordingTracer no_buffer;
    no_buffer.prepare_gives_null = true;
    ORU_TRACE(&no_buffer, oru::ITracer::Debug) << Counted("a");

    oru::ITracer* none = nullptr;
    ORU_TRACE(none, oru::ITracer::Debug) << Counted("a");

    EXPECT_EQ(g_evaluations, 0);
    EXPECT_EQ(refusing.requests.size(), 1u);
    EXPECT_TRUE(refusing.messages.empty());
    EXPECT_TRUE(no_buffer.messages.empty());
}

TEST(TraceStatement, AcceptedStatementEvaluatesEachOperandOnce) {
    g_evaluations = 0;
    RecordingTracer tracer;
    ORU_TRACE(&tracer, oru::ITracer::Debug) << Counted("a") << Counted("b");
    EXPECT_EQ(g_evaluations, 2);
    EXPECT_EQ(tracer.messages, std::vector<std::string>{"ab"});
}

TEST(TraceStatement, StatementLeftByAnExceptionSubmitsNothing) {
    RecordingTracer tracer;
    EXPECT_THROW(ORU_TRACE(&tracer, oru::ITracer::Error) << "before " << Throwing(), std::runtime_error);
    EXPECT_TRUE(tracer.messages.empty());
}

TEST(TraceStatement, TracerOperandIsEvaluatedOnceAndMayBeAnOwningPointer) {
    RecordingTracer tracer;
    struct Owner {
        oru::ITracer* p;
        oru::ITracer* get() const { return p; }
    } owner{&tracer};
    int evaluations = 0;
    auto tracer_of = [&]() -> const Owner& {
        ++evaluations;
        return owner;
    };
    ORU_TRACE(tracer_of(), oru::ITracer::Warning) << "x";
    EXPECT_EQ(evaluations, 1);
    EXPECT_EQ(tracer.messages, std::vector<std::string>{"x"});
}

TEST(TraceStatement, LongMessageThroughMovedBuffersArrivesWhole) {
    RecordingTracer tracer;
    std::string expected;
    {
        ORU_TRACE(&tracer, oru::ITracer::Debug) << std::string(400, 'a') << std::string(400, 'b')
                                                 << std::string(700, 'c') << u"\u00E9";
    }
    expected = std::string(400, 'a') + std::string(400, 'b') + std::string(700, 'c') + "\xC3\xA9";
    ASSERT_EQ(tracer.messages.size(), 1u);
    EXPECT_EQ(tracer.messages[0], expected);
    ASSERT_EQ(tracer.Enlargements().size(), 2u);
    EXPECT_EQ(tracer.Enlargements()[0].size, 1024u);
    EXPECT_EQ(tracer.Enlargements()[1].size, 2048u);
}

TEST(TraceStatement, FrameworkStringsGoInWithTheirOwnLength) {
    RecordingTracer tracer;
    oru::types::string16_t tag(u"heurap.fk.http: ");
    tag.push_back(0);
    tag.push_back(0xE9);
    ORU_TRACE(&tracer, oru::ITracer::Debug) << tag << "AppendHtml";
    ASSERT_EQ(tracer.messages.size(), 1u);
    EXPECT_EQ(tracer.messages[0], std::string("heurap.fk.http: \0\xC3\xA9" "AppendHtml", 29));
}

TEST(TraceStatement, TheStatementObjectGivesTheStreamByNameAndSubmitsOnlyWhenCompleted) {
    RecordingTracer tracer;
    {
        oru::detail::TraceStatement statement(&tracer, oru::ITracer::Error);
        ASSERT_TRUE(statement.Pending());
        statement.Stream().width(5);
        statement.Stream() << "ab";
        statement.Complete();
        EXPECT_FALSE(statement.Pending());
        statement.Complete();  // once only
    }
    {
        oru::detail::TraceStatement abandoned(&tracer, oru::ITracer::Error);
        abandoned.Stream() << "never sent";
    }
    RecordingTracer refusing;
    refusing.prepare_result = oru::result::False;
    oru::detail::TraceStatement declined(&refusing, oru::ITracer::Error);
    EXPECT_FALSE(declined.Pending());
    declined.Complete();
    EXPECT_EQ(tracer.messages, std::vector<std::string>{"   ab"});
    EXPECT_TRUE(refusing.messages.empty());
}

}  // namespace
