// A trace line of fixed pieces: the trace statement for a line that is only
// a few pieces in a row (UTF-16 text and narrow literals, no width, no
// fill), whose most bytes are known before anything is written.
//
//     oru::detail::TracePieces(tracer, oru::ITracer::Debug, oru::detail::Utf16Piece{tag.data(), tag.length()},
//                              oru::detail::LiteralPiece<11>{"AppendHtml"});
//
// The opening, the stream and the submission are ORU_TRACE's
// (trace_statement.h), and so are the host calls. When the pieces' most
// bytes fit the 512 bytes every writer asks for, and each can be put at once
// (a literal always, a UTF-16 text when it is short and of one-byte units),
// they are written straight into the host's buffer one after the other, with
// no stream and no room tested; otherwise they are appended through the
// stream, which asks the host for more as it must. Either way the bytes, the length and the host calls
// are those of the stream, since a line that fits its buffer never makes the
// stream ask for more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "oru/interfaces/itracer.h"
#include "oru/trace/trace_buffer_holder.h"
#include "oru/trace/trace_statement.h"
#include "oru/trace/trace_stream.h"
#include "oru/trace/utf16_to_utf8.h"

namespace oru::detail {

// Each piece says the most bytes it can take; writes itself at once where it
// fits, when it can without a call (TryPut: false when it cannot, having
// written nothing the stream would not write again; `out` then stays), and
// appends itself to a stream.

// `length` units of UTF-16 text, converted to UTF-8 (TraceStream2::AppendUtf16);
// at once when it is short and of one-byte units, such as a tag.
struct Utf16Piece {
    const char16_t* text;
    unsigned length;

    std::uint64_t MostBytes() const noexcept { return std::uint64_t(length) * kMaxUtf8BytesPerUnit; }
    bool TryPut(char*& out) const noexcept {
        if (!PutShortOneByteUtf8<utf16_blocks::NativeBlocks>(text, length, out)) return false;
        out += length;
        return true;
    }
    void AppendTo(TraceStream2& stream) const noexcept { stream.AppendUtf16(text, length); }
};

// The N - 1 bytes of a narrow literal (TraceStream2::AppendBytes); its
// length is a constant, so that its copy is a few moves.
template <std::size_t N>
struct LiteralPiece {
    const char* text;

    static constexpr std::uint64_t MostBytes() noexcept { return N - 1; }
    bool TryPut(char*& out) const noexcept {
        std::memcpy(out, text, N - 1);
        out += N - 1;
        return true;
    }
    void AppendTo(TraceStream2& stream) const noexcept { stream.AppendBytes(text, N - 1); }
};

// Appends the pieces through a stream over the message's buffer and tracer
// and submits it.
template <class... Pieces>
__attribute__((noinline)) void StreamOpenedPieces(char* buffer, ITracer* tracer, Pieces... pieces) noexcept {
    TraceBufferHolder holder;
    holder.buffer = buffer;
    holder.tracer = tracer;
    TraceStream2 stream(holder);
    (pieces.AppendTo(stream), ...);
    stream.Complete();
}

// Writes the pieces into the message that OpenTraceMessage opened (its
// buffer and tracer) and submits it. Inline: the
// common line is a few moves and its submission, no more than the caller's
// own copy of a ready-made line would be. A line that may not fit, or a piece
// that cannot be put at once, sends the whole line out of line through the
// stream, which writes it again from the start of the buffer.
template <class... Pieces>
inline void WriteOpenedPieces(char* buffer, ITracer* tracer, Pieces... pieces) {
    const std::uint64_t most = (std::uint64_t(0) + ... + pieces.MostBytes());
    char* out = buffer;
    if (__builtin_expect(most <= TraceStream2::kInitialCapacity && (pieces.TryPut(out) && ...), 1)) {
        tracer->TraceMsg(buffer, static_cast<unsigned>(out - buffer));
        return;
    }
    StreamOpenedPieces(buffer, tracer, pieces...);
}

// The line of `pieces` at `level` through `tracer` (may be null); see the
// file comment. Throws nothing.
template <class... Pieces>
inline void TracePieces(ITracer* tracer, unsigned level, Pieces... pieces) {
    TraceBufferHolder holder;
    if (__builtin_expect(!OpenTraceMessage(holder, tracer, level), 1)) return;
    WriteOpenedPieces(holder.buffer, holder.tracer, pieces...);
}

}  // namespace oru::detail
