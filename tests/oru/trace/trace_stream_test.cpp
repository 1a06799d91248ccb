// The trace stream and the trace statement against a host tracer that moves
// its buffer on every enlargement, so that a stale pointer shows in the bytes.

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heurap_host/tracer.h"
#include "oru/result_codes.h"
#include "oru/trace/trace_statement.h"
#include "oru/trace/trace_stream.h"
#include "oru/types/basic_string.h"

namespace {

using oru::detail::TraceBufferHolder;
using oru::detail::TraceStream2;

using heurap::host::TraceCall;
using heurap::host::Tracer;

// The host tracer hands out exactly the sizes asked for and moves the content
// to a new block on every enlargement (poisoning the old one), so a stale
// pointer shows in the bytes; a buffer it did not hand out is one of its faults.
class TracerTest : public ::testing::Test {
protected:
    // Runs once the test body has returned, so the streams and holders local to it are already
    // destroyed and a fault recorded during their destruction still fails the test. Tracers that a
    // test creates for itself are not checked here.
    void TearDown() override { EXPECT_EQ(tracer.Faults(), std::vector<std::string>{}); }

    // googletest builds a new fixture for each test, so calls, messages and planned refusals do
    // not carry over from one test to the next.
    Tracer tracer;
};
using TraceStream = TracerTest;
using TraceStatement = TracerTest;

// Refuses the next `n` enlargements, keeping the buffer.
void RefuseNext(Tracer& tracer, std::size_t n) {
    // One planned entry stands for one enlargement. Requests after the n-th are granted again,
    // which the test that retries after a single refusal depends on.
    tracer.PlanEnlargements(
        std::vector<Tracer::Enlargement>(n, Tracer::Enlargement{Tracer::Enlargement::Kind::RefuseKeep}));
}

// The PrepareMsg calls (new messages and enlargements), in order.
std::vector<TraceCall> Requests(const Tracer& tracer) {
    // Submissions are left out, so a size of 1 means that the opening request was the only one and
    // the buffer was not enlarged.
    std::vector<TraceCall> out;
    for (const TraceCall& call : tracer.Calls())
        if (call.kind != TraceCall::Kind::Trace) out.push_back(call);
    return out;
}

// Index 0 is the first enlargement, not the opening request of 512 bytes.
std::vector<TraceCall> Enlargements(const Tracer& tracer) {
    std::vector<TraceCall> out;
    for (const TraceCall& call : Requests(tracer))
        if (call.kind == TraceCall::Kind::Enlarge) out.push_back(call);
    return out;
}

// The texts of the submitted messages, in order.
std::vector<std::string> Texts(const Tracer& tracer) {
    // Messages that were opened but not submitted do not appear here, so an empty result is how
    // the tests see that nothing was sent.
    std::vector<std::string> out;
    for (const heurap::host::TraceMessage& message : tracer.Messages()) out.push_back(message.text);
    return out;
}

// A stream over a buffer the test tracer handed out, as the statement opens it.
struct OpenMessage {
    // The result of PrepareMsg is not looked at, so the tracer passed in has to accept the level.
    // Nothing is submitted unless the test calls stream.Complete() itself.
    explicit OpenMessage(Tracer& tracer, unsigned level = oru::ITracer::Debug)
        : holder(Open(tracer, level)), stream(holder) {}
    // Takes the stream's own length rather than looking for a terminator, so zero bytes inside the
    // text are kept and an unfinished message can be read.
    std::string Text() const { return std::string(stream.data(), stream.length()); }

    static TraceBufferHolder Open(Tracer& tracer, unsigned level) {
        TraceBufferHolder opened;
        tracer.PrepareMsg(level, &opened.buffer, TraceStream2::kInitialCapacity);
        opened.tracer = &tracer;
        return opened;
    }

    // Has to be declared before the stream: members are initialised in declaration order, and the
    // stream is built on this holder. It also follows the moves, since its buffer is compared with
    // stream.data() after an enlargement.
    TraceBufferHolder holder;
    TraceStream2 stream;
};

// Width 4 less the two characters of "ab" leaves two blanks, put in front because no adjustment is
// set. The first insertion uses up the width, so "cd" gets no padding.
TEST_F(TraceStream, AFreshStreamPadsOneInsertionWithBlanksBeforeIt) {
    OpenMessage m(tracer);
    m.stream.width(4);
    m.stream << "ab"
             << "cd";
    EXPECT_EQ(m.Text(), "  abcd");
}

// The expected length is 2 + 6 + 3 = 11: a null pointer is written as "(null)", the std::string
// keeps its inner zero byte, and both empty texts add nothing. The length must be given, or the
// expected string would end at that zero.
TEST_F(TraceStream, NarrowTextIsCopiedByteForByte) {
    OpenMessage m(tracer);
    m.stream << "ab" << static_cast<const char*>(nullptr) << std::string("c\0d", 3) << "" << std::string();
    EXPECT_EQ(m.Text(), std::string("ab(null)c\0d", 11));
    EXPECT_EQ(Requests(tracer).size(), 1u) << "no enlargement for small text";
}

// 500 + 13 = 513 bytes is one more than the buffer holds. Doubling 512 gives 1024, which covers
// it, so the doubled size is requested and not the 513 needed.
TEST_F(TraceStream, GrowingPast512AsksOnceForDoubleTheCapacity) {
    OpenMessage m(tracer);
    m.stream << std::string(500, 'a') << std::string(13, 'b');
    ASSERT_EQ(Enlargements(tracer).size(), 1u);
    EXPECT_EQ(Enlargements(tracer)[0].size, 1024u);
    EXPECT_EQ(m.stream.capacity(), 1024u);
    EXPECT_EQ(m.stream.data(), m.holder.buffer) << "data follows the moved buffer";
    EXPECT_EQ(m.Text(), std::string(500, 'a') + std::string(13, 'b'));
}

// 500 + 12 = 512 fills the buffer to its last byte, so no room is set aside for a terminator. The
// 513th byte is the one that triggers the request.
TEST_F(TraceStream, AMessageThatJustFillsTheBufferAsksForNothing) {
    OpenMessage m(tracer);
    m.stream << std::string(500, 'a') << std::string(12, 'b');
    EXPECT_TRUE(Enlargements(tracer).empty()) << "512 bytes fit the first buffer";
    m.stream << "c";
    ASSERT_EQ(Enlargements(tracer).size(), 1u);
    EXPECT_EQ(Enlargements(tracer)[0].size, 1024u);
}

// The other side of the growth rule: twice 512 is 1024, too small for 3000 bytes, so the needed
// size is requested instead of the doubled one.
TEST_F(TraceStream, OneLargePieceAsksForExactlyItsSize) {
    OpenMessage m(tracer);
    m.stream << std::string(3000, 'x');
    ASSERT_EQ(Enlargements(tracer).size(), 1u);
    EXPECT_EQ(Enlargements(tracer)[0].size, 3000u);
    EXPECT_EQ(m.Text(), std::string(3000, 'x'));
}

// 520 bytes need an enlargement. Its refusal drops the 500 bytes already written as well as the
// new piece, and sets the capacity to 0 although the holder still has a buffer. The stream stays
// usable: twice 0 is 0, so "xyz" asks for its own 3 bytes, and only that text is submitted.
TEST_F(TraceStream, RefusedEnlargementDiscardsTheMessageAndTheNextPieceAsksAgain) {
    RefuseNext(tracer, 1);
    OpenMessage m(tracer);
    m.stream << std::string(500, 'a') << std::string(20, 'b');
    EXPECT_EQ(m.stream.length(), 0u);
    EXPECT_EQ(m.stream.capacity(), 0u);
    EXPECT_EQ(m.stream.data(), m.holder.buffer);

    m.stream << "xyz";
    ASSERT_EQ(Enlargements(tracer).size(), 2u);
    EXPECT_EQ(Enlargements(tracer)[1].size, 3u) << "from capacity 0, exactly what is needed";
    m.stream.Complete();
    ASSERT_EQ(Texts(tracer).size(), 1u);
    EXPECT_EQ(Texts(tracer)[0], "xyz");
}

// 510 + 6 = 516 bytes lead to a request for 1024. Exactly two enlargements show that the piece is
// reserved as a whole: taken unit by unit, the second euro sign would have made a request of its
// own after the refusal.
TEST_F(TraceStream, ARefusedUtf16PieceIsDroppedWholeWithTheMessage) {
    RefuseNext(tracer, 1);
    OpenMessage m(tracer);
    m.stream << std::string(510, 'a');
    const std::u16string euros(2, u'\u20AC');  // 6 bytes: one enlargement, refused
    m.stream << euros.c_str() << u"\u00E9";
    ASSERT_EQ(Enlargements(tracer).size(), 2u);
    EXPECT_EQ(Enlargements(tracer)[0].size, 1024u);
    EXPECT_EQ(Enlargements(tracer)[1].size, 2u) << "the next text asks for its own measured size";
    m.stream.Complete();
    EXPECT_EQ(Texts(tracer), std::vector<std::string>{"\xC3\xA9"});
}

// Here the refusal also sets the buffer pointer to null. Inserting "b" and completing must both
// cope with that, and no message may reach the tracer.
TEST_F(TraceStream, AfterARefusalThatTookTheBufferNothingIsSubmitted) {
    tracer.RefuseEnlargements(oru::result::OutOfMemory, /*null_buffer=*/true);
    OpenMessage m(tracer);
    m.stream << std::string(600, 'a') << "b";
    EXPECT_EQ(m.stream.data(), nullptr);
    m.stream.Complete();
    EXPECT_TRUE(Texts(tracer).empty());
}

// The counterpart of the refusal that takes the buffer: the tracer's buffer is still held, so
// Complete() submits it, with the text discarded.
TEST_F(TraceStream, AfterARefusalThatKeptTheBufferAnEmptyMessageIsSubmitted) {
    tracer.RefuseEnlargements();
    OpenMessage m(tracer);
    m.stream << std::string(600, 'a');
    m.stream.Complete();
    ASSERT_EQ(Texts(tracer).size(), 1u);
    EXPECT_EQ(Texts(tracer)[0], "");
}

// With 3 bytes written, adding UINT32_MAX - 1 gives 4294967297, which wraps to 1 in 32 bits and
// would seem to fit. The sum has to be caught before it is compared with the capacity. Unlike a
// refused enlargement, this leaves the earlier text in place.
TEST_F(TraceStream, APieceThatWouldOverflowTheLengthIsDroppedAndTheMessageKept) {
    OpenMessage m(tracer);
    m.stream << "abc";
    EXPECT_EQ(m.stream.Append(UINT32_MAX - 1), nullptr);
    EXPECT_EQ(m.Text(), "abc");
    EXPECT_EQ(Requests(tracer).size(), 1u) << "no enlargement is asked for";
}

struct Utf8Case {
    const char* name;
    std::u16string text;
    std::string bytes;
};

TEST_F(TraceStream, Utf16IsWrittenAsUtf8) {
    // A surrogate without its partner is written as a three-byte form of its own, as 0xD800
    // becomes ED A0 80, while a high one directly followed by a low one makes a single four-byte
    // form. Of two high surrogates before a low one, the second takes part in the pair. The split
    // literal keeps "A" from being read as part of the hex escape.
    const Utf8Case cases[] = {
        {"one of each form", u"\u0041\u00E9\u20AC\U0001F600", "\x41\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"form boundaries", std::u16string(u"\u007F\u0080\u07FF\u0800\uFFFF"),
         "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {"first and last supplementary", u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"lone high surrogate at the end", std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDFFF)), "\xED\xBF\xBF"},
        {"high surrogate before a non-surrogate", std::u16string{char16_t(0xDBFF), u'A'},
         "\xED\xAF\xBF"
         "A"},
        {"two high surrogates then a low one", std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
         "\xED\xA0\x80\xF0\x90\x80\x80"},
        {"low before high is two lone units", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
         "\xED\xB0\x80\xED\xA0\x80"},
        {"a zero unit is a zero byte", std::u16string{u'a', char16_t(0), u'b'}, std::string("a\0b", 3)},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMessage m(tracer);
        // The text goes in with an explicit length and no prefix, because insertion by pointer
        // would stop at the zero unit in the last case.
        oru::detail::stream_insert(m.stream, static_cast<const char*>(nullptr), 0, c.text.data(),
                                   static_cast<unsigned>(c.text.size()));
        EXPECT_EQ(m.Text(), c.bytes);
        // The measured size must equal the bytes written, since room for UTF-16 text is reserved
        // from the measurement before encoding.
        EXPECT_EQ(oru::detail::MeasureUtf8(c.text.data(), static_cast<unsigned>(c.text.size())), c.bytes.size());
    }
}

// Whole code points end at 1, 4 and 8 bytes, so a room of 5, 6 or 7 still gives 4: the four-byte
// form is left out rather than cut. 0xFF does not occur in UTF-8 output, so every byte left at
// that value is known to be untouched.
TEST_F(TraceStream, EncoderStopsBeforeACodePointThatDoesNotFit) {
    const std::u16string text = u"a\u20AC\U0001F600";  // 1 + 3 + 4 bytes
    for (unsigned room = 0; room <= 8; ++room) {
        std::string out(8, '\xFF');
        const unsigned written = oru::detail::EncodeUtf8(text.data(), 4, &out[0], room);
        const unsigned expected = room >= 8 ? 8 : room >= 4 ? 4 : room >= 1 ? 1 : 0;
        EXPECT_EQ(written, expected) << "room " << room;
        EXPECT_EQ(out.substr(written), std::string(8 - written, '\xFF')) << "nothing past what was written";
    }
}

// 510 + 1200 = 1710 bytes, more than the doubled 1024, so the exact total is requested once.
// Growing while encoding would show as several requests.
TEST_F(TraceStream, Utf16TextIsReservedAtOnce) {
    OpenMessage m(tracer);
    m.stream << std::string(510, 'a');
    const std::u16string euros(400, u'\u20AC');  // 1200 bytes
    m.stream << euros.c_str();
    ASSERT_EQ(Enlargements(tracer).size(), 1u);
    EXPECT_EQ(Enlargements(tracer)[0].size, 1710u);
    EXPECT_EQ(m.stream.length(), 1710u);
    EXPECT_EQ(m.Text().substr(510, 3), "\xE2\x82\xAC");
}

// Only the null pointer leaves a trace in the output. The last insertion passes a non-empty prefix
// and text, both with length 0, so the lengths decide and not the contents.
TEST_F(TraceStream, EmptyAndNullUtf16) {
    OpenMessage m(tracer);
    m.stream << u"" << static_cast<const char16_t*>(nullptr);
    oru::detail::stream_insert(m.stream, "pre", 0, u"ignored", 0);
    EXPECT_EQ(m.Text(), "(null)") << "a prefix of length 0 is no prefix";
    EXPECT_EQ(Requests(tracer).size(), 1u);
}

struct WidthCase {
    const char* name;
    TraceStream2::fmtflags adjust;
    unsigned width;
    const char* narrow;  // "abc" inserted with fill '*'
    const char* wide;    // prefix "p:" and u"\u00E9" through stream_insert
};

TEST_F(TraceStream, WidthFillAndAdjustment) {
    // Both texts count as 3 characters, the wide one being a prefix of 2 and one unit, so width 10
    // gives 7 fill characters. Internal adjustment fills between prefix and text, and without a
    // prefix looks like right. Left and right set together also act as right, and a width of 3 or
    // less adds nothing.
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
        OpenMessage narrow(tracer);
        narrow.stream.setf(c.adjust, TraceStream2::adjustfield);
        narrow.stream.fill('*');
        narrow.stream.width(c.width);
        narrow.stream << "abc"
                      << "d";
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

// The text is one unit but two bytes: 4 - 1 = 3 fill characters. Counting bytes would give only
// two.
TEST_F(TraceStream, Utf16WidthCountsCodeUnitsNotBytes) {
    OpenMessage m(tracer);
    m.stream.fill('*');
    m.stream.width(4);
    m.stream << u"\u00E9";
    EXPECT_EQ(m.Text(), "***\xC3\xA9");
}

// 3 blanks from the narrow insertion and 2 from the UTF-16 one make the 5 expected: an empty text
// must not skip the padding.
TEST_F(TraceStream, WidthWithEmptyTextWritesOnlyTheFill) {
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
// Declared to return text so that it can stand as an operand of the statement.
const char* Throwing() { throw std::runtime_error("operand failed"); }

TEST_F(TraceStatement, AcceptedMessageIsRequestedAt512AndSubmittedOnce) {
    ORU_TRACE(&tracer, oru::ITracer::Info) << "heurap.fk.http: " << u"AppendHtml" << std::string(" (fake)");
    ASSERT_EQ(Requests(tracer).size(), 1u);
    EXPECT_EQ(Requests(tracer)[0].level, 700u);
    EXPECT_EQ(Requests(tracer)[0].size, 512u);
    ASSERT_EQ(Texts(tracer).size(), 1u);
    EXPECT_EQ(Texts(tracer)[0], "heurap.fk.http: AppendHtml (fake)");
}

// Three ways for a statement to have nothing to write to: a result of False, a result of 0 with no
// buffer to write in, and a null tracer. The operands must be skipped in each, so a disabled trace
// costs no evaluation.
TEST_F(TraceStatement, DeclinedOrAbsentTracerEvaluatesNoOperand) {
    g_evaluations = 0;
    Tracer refusing;
    refusing.FailPrepareMsg(oru::result::False);
    ORU_TRACE(&refusing, oru::ITracer::Debug) << Counted("a") << Counted("b");

    Tracer no_buffer;
    no_buffer.FailPrepareMsg(0);
    ORU_TRACE(&no_buffer, oru::ITracer::Debug) << Counted("a");

    oru::ITracer* none = nullptr;
    ORU_TRACE(none, oru::ITracer::Debug) << Counted("a");

    EXPECT_EQ(g_evaluations, 0);
    EXPECT_EQ(Requests(refusing).size(), 1u);
    EXPECT_TRUE(Texts(refusing).empty());
    EXPECT_TRUE(Texts(no_buffer).empty());
}

TEST_F(TraceStatement, AcceptedStatementEvaluatesEachOperandOnce) {
    g_evaluations = 0;
    ORU_TRACE(&tracer, oru::ITracer::Debug) << Counted("a") << Counted("b");
    EXPECT_EQ(g_evaluations, 2);
    EXPECT_EQ(Texts(tracer), std::vector<std::string>{"ab"});
}

// The message is already open when the operand throws. Unwinding must release it without
// submitting the part written so far, and TearDown then checks that the tracer recorded no fault.
TEST_F(TraceStatement, StatementLeftByAnExceptionSubmitsNothing) {
    EXPECT_THROW(ORU_TRACE(&tracer, oru::ITracer::Error) << "before " << Throwing(), std::runtime_error);
    EXPECT_TRUE(Texts(tracer).empty());
}

TEST_F(TraceStatement, TracerOperandIsEvaluatedOnceAndMayBeAnOwningPointer) {
    // Has only get() and no conversion to a pointer, so the statement has to obtain the tracer
    // through get().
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
    EXPECT_EQ(Texts(tracer), std::vector<std::string>{"x"});
}

// 400 bytes fit in 512, 800 need 1024, and 1500 need 2048, where the last two bytes fit as well.
// Two moves of the buffer happen in the middle of the statement, and the earlier pieces must
// survive both.
TEST_F(TraceStatement, LongMessageThroughMovedBuffersArrivesWhole) {
    std::string expected;
    {
        ORU_TRACE(&tracer, oru::ITracer::Debug)
            << std::string(400, 'a') << std::string(400, 'b') << std::string(700, 'c') << u"\u00E9";
    }
    expected = std::string(400, 'a') + std::string(400, 'b') + std::string(700, 'c') + "\xC3\xA9";
    ASSERT_EQ(Texts(tracer).size(), 1u);
    EXPECT_EQ(Texts(tracer)[0], expected);
    ASSERT_EQ(Enlargements(tracer).size(), 2u);
    EXPECT_EQ(Enlargements(tracer)[0].size, 1024u);
    EXPECT_EQ(Enlargements(tracer)[1].size, 2048u);
}

// 16 tag characters, a zero byte, two bytes for the accented letter and 10 for "AppendHtml" make
// 29. A tag read up to its first zero would lose the letter after it.
TEST_F(TraceStatement, FrameworkStringsGoInWithTheirOwnLength) {
    oru::types::string16_t tag(u"heurap.fk.http: ");
    tag.push_back(0);
    tag.push_back(0xE9);
    ORU_TRACE(&tracer, oru::ITracer::Debug) << tag << "AppendHtml";
    ASSERT_EQ(Texts(tracer).size(), 1u);
    EXPECT_EQ(Texts(tracer)[0], std::string("heurap.fk.http: \0\xC3\xA9"
                                            "AppendHtml",
                                            29));
}

TEST_F(TraceStatement, TheStatementObjectGivesTheStreamByNameAndSubmitsOnlyWhenCompleted) {
    {
        oru::detail::TraceStatement statement(&tracer, oru::ITracer::Error);
        ASSERT_TRUE(statement.Pending());
        // The stream is fetched by name twice and must be the same one, or the width set here
        // would not pad "ab" to five characters.
        statement.Stream().width(5);
        statement.Stream() << "ab";
        statement.Complete();
        EXPECT_FALSE(statement.Pending());
        statement.Complete();  // once only
    }
    {
        // Leaves its scope still pending: destruction alone drops the text, so it is missing from
        // the list compared at the end.
        oru::detail::TraceStatement abandoned(&tracer, oru::ITracer::Error);
        abandoned.Stream() << "never sent";
    }
    Tracer refusing;
    refusing.FailPrepareMsg(oru::result::False);
    // A declined statement is not pending from the start, and completing it has no effect.
    oru::detail::TraceStatement declined(&refusing, oru::ITracer::Error);
    EXPECT_FALSE(declined.Pending());
    declined.Complete();
    EXPECT_EQ(Texts(tracer), std::vector<std::string>{"   ab"});
    EXPECT_TRUE(Texts(refusing).empty());
}

}  // namespace
