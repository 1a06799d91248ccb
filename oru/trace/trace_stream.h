// The stream of one trace message: formats text straight into the host's
// message buffer and grows that buffer through the host. Narrow strings,
// standard strings, UTF-16 strings and the framework's UTF-16 string are
// inserted with operator<<.
//
// A stream lives inside one trace statement (see trace_statement.h), over the
// statement's TraceBufferHolder. Narrow text is copied byte for byte, UTF-16
// text is converted to UTF-8 on insertion; nothing is allocated in the module.
// The stream reports no errors and throws nothing: a piece that cannot be had
// is dropped (see Append).
//
// Width, fill and adjustment follow the standard streams: width is the minimum
// field width of the next insertion only (every insertion resets it to 0);
// the fill goes after the text when the adjustment is exactly `left`, between
// prefix and text when it is exactly `internal`, before everything otherwise.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "oru/interfaces/itracer.h"
#include "oru/stream/stream_fill.h"
#include "oru/trace/trace_buffer_holder.h"
#include "oru/trace/utf16_to_utf8.h"
#include "oru/types/basic_string.h"
#include "oru/types/char_traits.h"

namespace oru::detail {

class TraceStream2 {
public:
    using char_type = char;
    using fmtflags = std::uint32_t;

    // The flag bits of the standard streams that the stream knows; only the
    // adjustment bits are read.
    static constexpr fmtflags dec = 0x2;
    static constexpr fmtflags skipws = 0x1000;
    static constexpr fmtflags internal = 0x10;
    static constexpr fmtflags left = 0x20;
    static constexpr fmtflags right = 0x80;
    static constexpr fmtflags adjustfield = internal | left | right;

    // What every writer asks the host for, and what the stream assumes it got.
    static constexpr unsigned kInitialCapacity = 512;

    // Starts an empty message over `holder.buffer` with a capacity of 512
    // bytes, flags dec|skipws, precision 6, width 0, fill ' '.
    explicit TraceStream2(TraceBufferHolder& holder) noexcept
        : m_holder(holder),
          m_data(holder.buffer),
          m_capacity(kInitialCapacity),
          m_length(0),
          m_flags(dec | skipws),
          m_precision(6),
          m_width(0),
          m_fill(' ') {}

    TraceStream2(const TraceStream2&) = delete;
    TraceStream2& operator=(const TraceStream2&) = delete;

    // Reserves `n` bytes at the end of the message and returns where they
    // start, or null when they cannot be had:
    // - when length + n overflows 32 bits nothing changes;
    // - when the buffer is too small, the host is asked (level BufferEnlarge)
    //   for max(2 * capacity, length + n) bytes; if it refuses, the message so
    //   far is discarded (length and capacity 0) and a later Append asks again.
    void* Append(unsigned n) noexcept {
        std::uint32_t need;
        if (__builtin_add_overflow(m_length, n, &need)) return nullptr;
        if (need > m_capacity && !Enlarge(need)) return nullptr;
        char* const at = m_data + m_length;
        m_length = need;
        return at;
    }

    // Ends the message: data becomes null and, if the holder still has a
    // buffer, that buffer goes back to the host with one TraceMsg(buffer,
    // length) (its result is ignored) and the holder's buffer becomes null.
    void Complete() noexcept {
        m_data = nullptr;
        if (char* const buffer = m_holder.buffer) {
            m_holder.buffer = nullptr;
            m_holder.tracer->TraceMsg(buffer, m_length);
        }
    }

    // Writes one narrow piece of `n` bytes (one Append; dropped when it cannot
    // be had). Width is neither read nor reset.
    void AppendBytes(const char* bytes, unsigned n) noexcept {
        if (n == 0) return;
        if (void* at = Append(n)) std::memcpy(at, bytes, n);
    }

    // Writes `n` units of UTF-16 text as UTF-8, as one piece: in one pass when
    // the room left holds the most bytes the text can take; otherwise its
    // size is had first (from a scratch encoding when it is short, by
    // measuring when it is long) and reserved at once, so it costs one
    // enlargement at most, and it is dropped when that cannot be had. Either
    // way the bytes, the length and the host calls are the same. Width is
    // neither read nor reset.
    void AppendUtf16(const char16_t* text, unsigned n) noexcept {
        if (__builtin_expect(std::uint64_t(n) * kMaxUtf8BytesPerUnit <= m_capacity - m_length, 1)) {
            m_length += EncodeUtf8(text, n, m_data + m_length, m_capacity - m_length);
            return;
        }
        AppendUtf16Reserving(text, n);
    }

    // Writes `count` fill characters as one piece. Width is neither read nor
    // reset.
    void AppendFill(unsigned count) noexcept {
        if (count == 0) return;
        if (void* at = Append(count)) std::memset(at, m_fill, count);
    }

    // Writes `prefix` (p bytes, written unchanged) and then the body that
    // `put_body` writes, within the field width: `units` is the size of
    // prefix plus body in the units the width counts. Resets the width to 0.
    template <class PutBody>
    void InsertPadded(const char* prefix, unsigned p, std::uint64_t units, PutBody put_body) noexcept {
        const unsigned fill = stream::fill_count(m_width, units);
        m_width = 0;
        stream::put_padded(
            fill == 0 ? stream::fill_place::before : FillPlace(), fill, [this](unsigned count) { AppendFill(count); },
            [&] { AppendBytes(prefix, p); }, put_body);
    }

    // Writes `n` bytes of narrow text within the field width (counted in
    // bytes). Resets the width to 0.
    void InsertNarrow(const char* text, std::size_t n) noexcept {
        // A text longer than 32 bits cannot fit any message: it is dropped
        // like any piece whose length overflows.
        const unsigned bytes = n > UINT32_MAX ? 0 : static_cast<unsigned>(n);
        InsertPadded(nullptr, 0, n, [&] { AppendBytes(text, bytes); });
    }

    // Writes `n` units of UTF-16 text as UTF-8 (AppendUtf16) behind a narrow
    // `prefix` of `p` bytes, within the field width (counted in UTF-16 units
    // plus prefix bytes). Resets the width to 0.
    void InsertUtf16(const char* prefix, unsigned p, const char16_t* text, unsigned n) noexcept {
        // The common piece, inline: no width, no prefix.
        if (__builtin_expect(m_width == 0 && p == 0, 1)) {
            AppendUtf16(text, n);
            return;
        }
        InsertUtf16Padded(prefix, p, text, n);
    }

    // The message so far: data() is the host's buffer (null after Complete),
    // length() the bytes written, capacity() the bytes the stream may use.
    char* data() const noexcept { return m_data; }
    unsigned length() const noexcept { return m_length; }
    unsigned capacity() const noexcept { return m_capacity; }

    // Format state, with the setters of the standard streams: each setter
    // returns the previous value.
    fmtflags flags() const noexcept { return m_flags; }
    fmtflags flags(fmtflags f) noexcept {
        const fmtflags old = m_flags;
        m_flags = f;
        return old;
    }
    fmtflags setf(fmtflags f) noexcept { return flags(m_flags | f); }
    fmtflags setf(fmtflags f, fmtflags mask) noexcept { return flags((m_flags & ~mask) | (f & mask)); }
    fmtflags unsetf(fmtflags mask) noexcept { return flags(m_flags & ~mask); }
    unsigned width() const noexcept { return m_width; }
    unsigned width(unsigned w) noexcept {
        const unsigned old = m_width;
        m_width = w;
        return old;
    }
    char fill() const noexcept { return m_fill; }
    char fill(char c) noexcept {
        const char old = m_fill;
        m_fill = c;
        return old;
    }
    int precision() const noexcept { return m_precision; }
    int precision(int p) noexcept {
        const int old = m_precision;
        m_precision = p;
        return old;
    }

private:
    // Where the fill goes: after the text when the adjustment is exactly
    // `left`, between prefix and text when it is exactly `internal`, before
    // everything otherwise.
    stream::fill_place FillPlace() const noexcept {
        const fmtflags adjust = m_flags & adjustfield;
        return adjust == left       ? stream::fill_place::after
               : adjust == internal ? stream::fill_place::between
                                    : stream::fill_place::before;
    }

    // InsertUtf16 with a width or a prefix, out of line.
    __attribute__((noinline)) void InsertUtf16Padded(const char* prefix, unsigned p, const char16_t* text,
                                                     unsigned n) noexcept {
        InsertPadded(prefix, p, std::uint64_t(p) + n, [&] {
            if (n != 0) AppendUtf16(text, n);
        });
    }

    // AppendUtf16 without the room for three bytes a unit, out of line:
    // ordinary lines never get here.
    __attribute__((noinline)) void AppendUtf16Reserving(const char16_t* text, unsigned n) noexcept {
        EncodeUtf8Reserving(text, n, [this](unsigned bytes) { return Append(bytes); });
    }

    // Asks the host for room for `need` bytes; returns whether it gave it.
    // Kept out of line: ordinary lines never get here.
    bool Enlarge(std::uint32_t need) noexcept;

    TraceBufferHolder& m_holder;
    char* m_data;
    std::uint32_t m_capacity;
    std::uint32_t m_length;
    fmtflags m_flags;
    std::int32_t m_precision;
    std::uint32_t m_width;
    char m_fill;
};

// Writes UTF-16 text of `text_length` units, converted to UTF-8, behind a
// narrow prefix of `prefix_length` bytes (null and 0 for none). Declared for
// every stream type; the trace stream defines it below.
template <class Stream, class CharT>
void stream_insert(Stream& stream, const typename Stream::char_type* prefix, unsigned prefix_length, const CharT* text,
                   unsigned text_length);

template <>
inline void stream_insert<TraceStream2, char16_t>(TraceStream2& stream, const char* prefix, unsigned prefix_length,
                                                  const char16_t* text, unsigned text_length) {
    stream.InsertUtf16(prefix, prefix_length, text, text_length);
}

// A NUL-terminated narrow string, copied byte for byte; a null pointer writes
// "(null)".
inline TraceStream2& operator<<(TraceStream2& stream, const char* text) noexcept {
    if (!text) text = "(null)";
    stream.InsertNarrow(text, std::strlen(text));
    return stream;
}

// A standard string, copied byte for byte with its own length (embedded NULs
// included).
inline TraceStream2& operator<<(TraceStream2& stream, const std::string& text) noexcept {
    stream.InsertNarrow(text.data(), text.size());
    return stream;
}

// A NUL-terminated UTF-16 string, converted to UTF-8; a null pointer writes
// "(null)" like a narrow one.
inline TraceStream2& operator<<(TraceStream2& stream, const char16_t* text) noexcept {
    if (!text) return stream << static_cast<const char*>(nullptr);
    const std::size_t n = oru::char_traits<char16_t>::length(text);
    // Longer than 32 bits cannot fit a message: dropped like an overflowing piece.
    if (n > UINT32_MAX) {
        stream.width(0);
        return stream;
    }
    stream_insert(stream, static_cast<const char*>(nullptr), 0, text, static_cast<unsigned>(n));
    return stream;
}

// The framework string's `length()` units from `data()`, converted to UTF-8
// (embedded zero units included), within the field width counted in UTF-16
// units.
template <class Traits, class A>
TraceStream2& operator<<(TraceStream2& stream, const types::basic_string_t<char16_t, Traits, A>& text) noexcept {
    stream_insert(stream, static_cast<const char*>(nullptr), 0, text.data(), text.length());
    return stream;
}

}  // namespace oru::detail
