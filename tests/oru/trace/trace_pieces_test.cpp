// A line of fixed pieces writes exactly what the same pieces inserted into a
// trace statement write, against the strict host tracer: the bytes, the sizes
// asked for and the calls, whether the pieces go straight into the buffer (a
// short tag of one-byte units) or through the stream (a tag that needs more
// than one byte a unit, one too long to be put at once, a line that may not
// fit the first buffer), and when the host refuses to enlarge.
#include "oru/trace/trace_pieces.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "heurap_host/tracer.h"

namespace {

using heurap::host::TraceCall;
using heurap::host::Tracer;
using oru::detail::LiteralPiece;
using oru::detail::Utf16Piece;

// What the host saw of one line, as text: each message's level, sizes asked
// for and bytes, and every call with its level, size, result and buffer.
template <class Write>
std::string Line(bool refuse, Write write) {
    Tracer tracer;
    if (refuse) tracer.RefuseEnlargements();
    write(&tracer);
    EXPECT_EQ(tracer.Faults(), std::vector<std::string>{});
    std::string seen;
    for (const heurap::host::TraceMessage& message : tracer.Messages()) {
        seen += "message " + std::to_string(message.level) + " sizes";
        for (unsigned size : message.sizes) seen += " " + std::to_string(size);
        seen += " [" + message.text + "]\n";
    }
    for (const TraceCall& call : tracer.Calls()) {
        seen += "call " + std::to_string(static_cast<int>(call.kind)) + " " + std::to_string(call.level) + " " +
                std::to_string(call.size) + " " + std::to_string(call.result) + (call.null_buffer ? " null\n" : "\n");
    }
    return seen;
}

TEST(TracePieces, WriteWhatTheStatementWritesOfTheSamePieces) {
    static constexpr char kOperation[] = "AppendHtml";
    static constexpr char kSuffix[] = " (fake)";
    const std::u16string tags[] = {
        u"heurap.fk.http: ",             // 16 units, one byte each: straight into the buffer
        u"heurap.fk.mail",               // 14 units
        u"heurap.fk.h\u00e9",            // a two-byte unit: through the stream
        u"h\U0001F600.fk: ",             // a pair
        u"heurap",                       // too short to be put at once
        std::u16string(17, u'a'),        // too long to be put at once
        std::u16string(200, u'a'),       // most bytes past the first buffer, the line within it
        std::u16string(170, u'\u0800'),  // the line past the first buffer: an enlargement
        std::u16string(),
    };
    for (const std::u16string& tag : tags) {
        for (bool refuse : {false, true}) {
            SCOPED_TRACE(testing::Message() << tag.size() << " units, refused " << refuse);
            const auto length = static_cast<unsigned>(tag.size());
            const std::string pieces = Line(refuse, [&](oru::ITracer* tracer) {
                oru::detail::TracePieces(tracer, oru::ITracer::Debug, Utf16Piece{tag.data(), length},
                                         LiteralPiece<sizeof kOperation>{kOperation},
                                         LiteralPiece<sizeof kSuffix>{kSuffix});
            });
            const std::string statement = Line(refuse, [&](oru::ITracer* tracer) {
                ORU_TRACE(tracer, oru::ITracer::Debug) << tag.c_str() << kOperation << kSuffix;
            });
            EXPECT_EQ(pieces.rfind("message 800 sizes 512", 0), 0u) << pieces;
            EXPECT_EQ(pieces, statement);
        }
    }
}

TEST(TracePieces, DeclinedOrWithoutATracerWritesNothing) {
    Tracer tracer(oru::ITracer::Info);
    const char16_t tag[] = u"heurap.fk.http: ";
    oru::detail::TracePieces(&tracer, oru::ITracer::Debug, Utf16Piece{tag, 16}, LiteralPiece<3>{"ab"});
    oru::detail::TracePieces(nullptr, oru::ITracer::Debug, Utf16Piece{tag, 16});
    EXPECT_EQ(tracer.CallCount(), 1u);
    EXPECT_EQ(tracer.MessageCount(), 0u);
}

}  // namespace
