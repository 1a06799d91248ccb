// The fast UTF-16 to UTF-8 passes give exactly the bytes and sizes of the
// plain ones, on every shape a block can meet: a surrogate pair across a
// block boundary, lone surrogates, a block whose last unit needs more than
// one byte, every length from 0 to 64 and 4096, and every room a writer may
// be given, the writer that knows the text fits, and the one that reserves
// the size before it writes, on both sides of its scratch's length.
#include "oru/trace/utf16_to_utf8.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using oru::detail::EncodeMeasuredUtf8;
using oru::detail::EncodeUtf8;
using oru::detail::EncodeUtf8Reserving;
using oru::detail::kUtf8ScratchUnits;
using oru::detail::EncodeUtf8Of;
using oru::detail::MeasureUtf8Of;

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

std::string Encode(bool fast, const std::u16string& text, unsigned room, unsigned* written) {
    std::string out(room + 32, '\x5A');
    const auto size = static_cast<unsigned>(text.size());
    *written = fast ? EncodeUtf8Of<true>(text.data(), size, &out[0], room)
                    : EncodeUtf8Of<false>(text.data(), size, &out[0], room);
    return out;
}

// Fast and plain agree on the size, and on the bytes written (nothing beyond
// them) for the exact room, for every shorter room when the text is short,
// and for the room of three bytes per unit.
void ExpectSame(const std::u16string& text) {
    SCOPED_TRACE(testing::Message() << "length " << text.size());
    const auto size = static_cast<unsigned>(text.size());
    const std::uint64_t bytes = MeasureUtf8Of<false>(text.data(), size);
    ASSERT_EQ(MeasureUtf8Of<true>(text.data(), size), bytes);
    std::vector<unsigned> rooms = {static_cast<unsigned>(bytes), 3 * size};
    if (size <= 40)
        for (unsigned room = 0; room < bytes; ++room) rooms.push_back(room);
    for (unsigned room : rooms) {
        unsigned fast_written = 0, plain_written = 0;
        const std::string fast = Encode(true, text, room, &fast_written);
        const std::string plain = Encode(false, text, room, &plain_written);
        ASSERT_EQ(fast_written, plain_written) << "room " << room;
        ASSERT_EQ(fast, plain) << "room " << room;
        if (room >= bytes) {
            ASSERT_EQ(plain_written, bytes);
        }
    }
    // The writer that knows the text fits: the same bytes in the measured
    // room, and none beyond it.
    std::string measured(bytes + 32, '\x5A');
    ASSERT_EQ(EncodeMeasuredUtf8(text.data(), size, &measured[0], static_cast<unsigned>(bytes)), bytes);
    unsigned plain_written = 0;
    const std::string plain = Encode(false, text, static_cast<unsigned>(bytes), &plain_written);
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
    for (unsigned n : {16u, 17u, 31u, 32u, 33u, 48u, 64u}) {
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

}  // namespace
