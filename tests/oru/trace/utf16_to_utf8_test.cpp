// The fast UTF-16 to UTF-8 passes, with the vector blocks and with the word
// blocks (the path of targets without SSE2, run here natively too), give
// exactly the bytes and sizes of the plain ones, on every shape a block can
// meet: a surrogate pair across a
// block boundary, lone surrogates, a block whose last unit needs more than
// one byte, every length from 0 to 64 and 4096, and every room a writer may
// be given, the writer that knows the text fits, and the one that reserves
// the size before it writes, on both sides of its scratch's length.
#include "oru/trace/utf16_to_utf8.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using oru::detail::EncodeMeasuredUtf8;
using oru::detail::EncodeUtf8;
using oru::detail::EncodeUtf8Of;
using oru::detail::EncodeUtf8Reserving;
using oru::detail::kUtf8ScratchUnits;
using oru::detail::MeasureUtf8Of;
using oru::detail::PutShortOneByteUtf8;
using oru::detail::utf16_blocks::NativeBlocks;
using oru::detail::utf16_blocks::NoBlocks;
using oru::detail::utf16_blocks::WordBlocks;

// Units at the edges of every byte form and of the surrogate ranges.
constexpr char16_t kEdges[] = {0x00,   0x41,   0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800,
                               0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0x20AC, 0xE9};

// A small deterministic generator, so that a failure repeats.
class Units {
public:
    explicit Units(std::uint32_t seed) : m_state(seed) {}
    char16_t Next(bool mostly_ascii) {
        m_state = m_state * 1103515245u + 12345u;
        const std::uint32_t r = m_state >> 8;
        if (mostly_ascii && r % 8 != 0) return static_cast<char16_t>(0x20 + r % 0x5F);
        return kEdges[r % (sizeof kEdges / sizeof kEdges[0])];
    }

private:
    std::uint32_t m_state;
};

template <class Blocks>
std::string Encode(const std::u16string& text, unsigned room, unsigned* written) {
    std::string out(room + 32, '\x5A');
    *written = EncodeUtf8Of<Blocks>(text.data(), static_cast<unsigned>(text.size()), &out[0], room);
    return out;
}

// The passes of `Blocks` and the plain ones agree on the size, and on the
// bytes written (nothing beyond them) for the exact room, for every shorter
// room when the text is short, and for the room of three bytes per unit; so
// does the writer of a short text of one-byte units.
template <class Blocks>
void ExpectSameAsPlain(const std::u16string& text) {
    const auto size = static_cast<unsigned>(text.size());
    const std::uint64_t bytes = MeasureUtf8Of<NoBlocks>(text.data(), size);
    ASSERT_EQ(MeasureUtf8Of<Blocks>(text.data(), size), bytes);
    std::vector<unsigned> rooms = {static_cast<unsigned>(bytes), 3 * size};
    if (size <= 40)
        for (unsigned room = 0; room < bytes; ++room) rooms.push_back(room);
    for (unsigned room : rooms) {
        unsigned fast_written = 0, plain_written = 0;
        const std::string fast = Encode<Blocks>(text, room, &fast_written);
        const std::string plain = Encode<NoBlocks>(text, room, &plain_written);
        ASSERT_EQ(fast_written, plain_written) << "room " << room;
        ASSERT_EQ(fast, plain) << "room " << room;
        if (room >= bytes) {
            ASSERT_EQ(plain_written, bytes);
        }
    }
    // A short text of one-byte units at once: its bytes and nothing beyond
    // them, or nothing at all for any other text.
    unsigned plain_written = 0;
    const std::string plain = Encode<NoBlocks>(text, size, &plain_written);
    std::string shorter(size + 32, '\x5A');
    const bool one_byte_units = bytes == size;
    const bool short_enough = size >= Blocks::kShortMin && size <= Blocks::kShortMax;
    ASSERT_EQ(PutShortOneByteUtf8<Blocks>(text.data(), size, &shorter[0]), one_byte_units && short_enough);
    ASSERT_EQ(shorter, one_byte_units && short_enough ? plain : std::string(size + 32, '\x5A'));
}

// Every pass agrees with the plain one, and so do the framework's writers.
void ExpectSame(const std::u16string& text) {
    SCOPED_TRACE(testing::Message() << "length " << text.size());
    const auto size = static_cast<unsigned>(text.size());
    {
        SCOPED_TRACE("word blocks");
        ExpectSameAsPlain<WordBlocks>(text);
    }
    {
        SCOPED_TRACE("native blocks");
        ExpectSameAsPlain<NativeBlocks>(text);
    }
    const std::uint64_t bytes = MeasureUtf8Of<NoBlocks>(text.data(), size);
    // The writer that knows the text fits: the same bytes in the measured
    // room, and none beyond it.
    std::string measured(bytes + 32, '\x5A');
    ASSERT_EQ(EncodeMeasuredUtf8(text.data(), size, &measured[0], static_cast<unsigned>(bytes)), bytes);
    unsigned plain_written = 0;
    const std::string plain = Encode<NoBlocks>(text, static_cast<unsigned>(bytes), &plain_written);
    ASSERT_EQ(measured, plain);
    // The stream's writers: with three bytes a unit, and the one that
    // reserves the exact size first (once), through the scratch or not.
    std::string wide(3 * size + 32, '\x5A');
    ASSERT_EQ(EncodeUtf8(text.data(), size, &wide[0], 3 * size), bytes);
    ASSERT_EQ(wide.substr(0, bytes), plain.substr(0, bytes));
    ASSERT_EQ(wide.substr(bytes), std::string(3 * size + 32 - bytes, '\x5A'));
    if (size == 0) return;
    std::string reserved(bytes + 32, '\x5A');
    std::vector<unsigned> reservations;
    EncodeUtf8Reserving(text.data(), size, [&](unsigned n) -> void* {
        reservations.push_back(n);
        return &reserved[0];
    });
    ASSERT_EQ(reservations, std::vector<unsigned>{static_cast<unsigned>(bytes)});
    ASSERT_EQ(reserved, plain);
    EncodeUtf8Reserving(text.data(), size, [](unsigned) -> void* { return nullptr; });
}

TEST(Utf16ToUtf8Fast, RandomTextsOfEveryLengthTo64And4096) {
    Units units(12345);
    std::vector<unsigned> lengths;
    for (unsigned n = 0; n <= 64; ++n) lengths.push_back(n);
    for (unsigned n : {kUtf8ScratchUnits - 1, kUtf8ScratchUnits, kUtf8ScratchUnits + 1, 4096u}) lengths.push_back(n);
    for (unsigned n : lengths) {
        for (int round = 0; round != 8; ++round) {
            std::u16string text;
            for (unsigned i = 0; i != n; ++i) text.push_back(units.Next(round % 2 == 0));
            ExpectSame(text);
        }
    }
}

TEST(Utf16ToUtf8Fast, OneSpecialUnitOrPairAtEveryPosition) {
    const char16_t specials[][2] = {{0xD83D, 0xDE00}, {0xD800, 0x41}, {0x41, 0xDC00}, {0xDBFF, 0xDBFF},
                                    {0x7F, 0x80},     {0x7FF, 0x800}, {0xFFFF, 0x7F}};
    for (unsigned n : {4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 48u, 64u}) {
        for (const auto& special : specials) {
            for (unsigned at = 0; at + 1 < n; ++at) {
                std::u16string text(n, u'a');
                text[at] = special[0];
                text[at + 1] = special[1];
                ExpectSame(text);
            }
            // Only the last unit of the text is special: a high surrogate
            // there stays alone.
            std::u16string text(n, u'a');
            text[n - 1] = special[0];
            ExpectSame(text);
        }
    }
}

TEST(Utf16ToUtf8Fast, BlocksOfEachFormAlone) {
    for (char16_t unit : kEdges) {
        for (unsigned n : {15u, 16u, 17u, 64u, 4096u}) ExpectSame(std::u16string(n, unit));
    }
}

// The reserving writer at the length limit of its scratch, with texts of the
// most bytes a unit (three-byte forms) and of pairs: one reservation of the
// plain size with the plain bytes, and not a byte written around the scratch.
TEST(Utf16ToUtf8Reserving, ScratchIsNeverWrittenPastItsEnds) {
    constexpr char kGuard = static_cast<char>(0xA5);
    struct GuardedScratch {
        char before[32];
        oru::detail::Utf8Scratch scratch;
        char after[32];
    };
    const std::u16string shapes[] = {u"\u0800", u"\uFFFF", u"\U0001F600"};
    for (const std::u16string& shape : shapes) {
        for (unsigned n : {kUtf8ScratchUnits - 1, kUtf8ScratchUnits, kUtf8ScratchUnits + 1}) {
            SCOPED_TRACE(testing::Message() << "units " << n << ", shape of " << shape.size());
            std::u16string text;
            while (text.size() < n) text += shape;
            text.resize(n);
            unsigned plain_written = 0;
            const std::string plain = Encode<NoBlocks>(text, 3 * n, &plain_written).substr(0, plain_written);

            GuardedScratch guarded;
            std::memset(&guarded, kGuard, sizeof guarded);
            std::vector<std::string> reserved;
            oru::detail::EncodeUtf8ReservingIn(guarded.scratch, text.data(), n, [&](unsigned bytes) -> void* {
                reserved.emplace_back(bytes, '\0');
                return &reserved.back()[0];
            });
            ASSERT_EQ(reserved, std::vector<std::string>{plain});
            EXPECT_EQ(std::string(guarded.before, sizeof guarded.before), std::string(sizeof guarded.before, kGuard));
            EXPECT_EQ(std::string(guarded.after, sizeof guarded.after), std::string(sizeof guarded.after, kGuard));
        }
    }
}

}  // namespace
