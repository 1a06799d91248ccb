// The facade's UTF-8 routines: every byte-length boundary of the encoder,
// its flags and refusals, the lenient decoder, and a round trip of every
// length class.
#include "trace/utf8.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<unsigned char>;
using Wide = std::vector<std::uint32_t>;

// Takes raw numbers, so that a test can put surrogates and values beyond 0x10FFFF into a text. The
// tables rely on a wchar_t of 32 bits: in a 16-bit one 0x10000 would be cut to 0.
std::wstring wide(const Wide& values) {
    std::wstring text;
    for (std::uint32_t v : values) text.push_back(static_cast<wchar_t>(v));
    return text;
}

// Encodes into a buffer of `out_size` bytes pre-filled with `sentinel`; checks
// that nothing past the reported size was written. Returns the result and the
// written bytes.
std::pair<std::size_t, Bytes> encode(const Wide& values, std::size_t out_size, int flags, unsigned char sentinel) {
    const std::wstring in = wide(values);
    // Eight guard bytes follow the room that the encoder is told of, so an overrun lands in memory
    // this function owns and shows as a changed sentinel.
    std::vector<char> out(out_size + 8, static_cast<char>(sentinel));
    const std::size_t n = wchar_to_utf8_f(in.data(), in.size(), out.data(), out_size, flags);
    for (std::size_t i = out_size; i < out.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char>(out[i]), sentinel) << "written past out_size at " << i;
    Bytes written;
    // A result larger than the buffer must not be used as a range into it.
    if (n <= out_size) written.assign(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n));
    // A result of 0 is left out because a refused text may already have put its first characters
    // into the buffer; then only the guard bytes above must be intact.
    for (std::size_t i = n; n != 0 && i < out_size + 8; ++i)
        EXPECT_EQ(static_cast<unsigned char>(out[i]), sentinel) << "written past the result at " << i;
    return {n, written};
}

// The decoder's counterpart of encode, with four guard elements. After a success everything from
// the result onwards must still hold the fill value; after a 0 only the guard does, since values
// before the error may have been stored.
std::pair<std::size_t, Wide> decode(const Bytes& bytes, std::size_t out_size, int flags) {
    std::vector<wchar_t> out(out_size + 4, static_cast<wchar_t>(0x5A5A5A5A));
    const std::size_t n =
        utf8_to_wchar(reinterpret_cast<const char*>(bytes.data()), bytes.size(), out.data(), out_size, flags);
    for (std::size_t i = (n != 0 ? n : out_size); i < out.size(); ++i)
        EXPECT_EQ(out[i], static_cast<wchar_t>(0x5A5A5A5A)) << "written past at " << i;
    Wide values;
    for (std::size_t i = 0; i < n && i < out_size; ++i) values.push_back(static_cast<std::uint32_t>(out[i]));
    return {n, values};
}

// A null output of size 0 asks for the number of values without storing them.
std::size_t count_utf8(const Bytes& bytes, int flags) {
    return utf8_to_wchar(reinterpret_cast<const char*>(bytes.data()), bytes.size(), nullptr, 0, flags);
}

TEST(WcharToUtf8, EveryLengthBoundary) {
    struct Case {
        std::uint32_t value;
        Bytes bytes;
    };
    // Rows pair the last value of one length with the first of the next, such as 0x7FF in two
    // bytes and 0x800 in three. For 0x800 the low six bits are 0 and the next six are 0x20, which
    // gives E0, 80 + 20 = A0, 80.
    const Case cases[] = {
        {0x0, {0x00}},
        {0x7F, {0x7F}},
        {0x80, {0xC2, 0x80}},
        {0x7FF, {0xDF, 0xBF}},
        {0x800, {0xE0, 0xA0, 0x80}},
        {0xD7FF, {0xED, 0x9F, 0xBF}},
        {0xE000, {0xEE, 0x80, 0x80}},
        {0xFEFF, {0xEF, 0xBB, 0xBF}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, {0xF4, 0x90, 0x80, 0x80}},
        {0x1FFFFF, {0xF7, 0xBF, 0xBF, 0xBF}},
        {0x200000, {0xF8, 0x88, 0x80, 0x80, 0x80}},
        {0x3FFFFFF, {0xFB, 0xBF, 0xBF, 0xBF, 0xBF}},
        {0x4000000, {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}},
        {0x7FFFFFFF, {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}},
    };
    for (const Case& k : cases) {
        const std::size_t n = k.bytes.size();
        // One fill value alone could hide a mistake: the encoding of 0 is the byte 0x00, so a
        // write that never happened would go unseen over a 0x00 fill but not over 0xFF.
        for (unsigned char sentinel : {0x00, 0xFF}) {
            // The buffer has exactly the size of the encoding, so this also shows that no room for
            // a terminator is asked for.
            const auto exact = encode({k.value}, n, 0, sentinel);
            EXPECT_EQ(exact.first, n) << std::hex << k.value;
            EXPECT_EQ(exact.second, k.bytes) << std::hex << k.value;
            // A one-byte form would leave a buffer of size 0, which ArgumentChecksReturnZero
            // covers.
            if (n > 1) {
                EXPECT_EQ(encode({k.value}, n - 1, 0, sentinel).first, 0u) << std::hex << k.value;
            }
        }
        const std::wstring in = wide({k.value});
        EXPECT_EQ(wchar_to_utf8(in.data(), 1, nullptr, 0), n) << std::hex << k.value;
        // The decoder reads every form back.
        EXPECT_EQ(decode(k.bytes, 1, 0), std::make_pair(std::size_t(1), Wide{k.value})) << std::hex << k.value;
        EXPECT_EQ(count_utf8(k.bytes, 0), 1u);
    }
}

TEST(WcharToUtf8, TheLeadF5IsWrittenButReadOnlyWhenSkippingErrors) {
    // 0x140000 shifted right by 18 is 5, so the lead is F0 + 5 = F5, and the 18 bits below are all
    // zero.
    const auto written = encode({0x140000}, 4, 0, 0x00);
    EXPECT_EQ(written.second, (Bytes{0xF5, 0x80, 0x80, 0x80}));
    EXPECT_EQ(decode(written.second, 1, 0).first, 0u);
    EXPECT_EQ(decode(written.second, 1, utf8_continue_past_errors).second, Wide{0x140000});
}

TEST(WcharToUtf8, OneByteShortOfTheNextCharacterReturnsZero) {
    const std::wstring euro(1, static_cast<wchar_t>(0x20AC));
    char out[2];
    EXPECT_EQ(wchar_to_utf8(euro.data(), 1, out, sizeof out), 0u);
    const std::wstring text = wide({0x41, 0x20AC});
    char four[4];
    // The 0x41 would fit, but the result is 0 and not 1: a text is encoded whole or refused. It
    // needs 1 + 3 = 4 bytes.
    EXPECT_EQ(wchar_to_utf8(text.data(), 2, four, 3), 0u);
    EXPECT_EQ(wchar_to_utf8(text.data(), 2, four, 4), 4u);
}

TEST(WcharToUtf8, SurrogatesNegativeValuesAndFlags) {
    struct Case {
        Wide in;
        int flags;
        std::size_t result;
        Bytes bytes;
    };
    // A result of 0 stands both for a refused text and for one with nothing left to write.
    // Dropping byte order marks does not excuse errors: FEFF, DC00, 41 still gives 0 until the
    // flag to continue is added.
    const Case cases[] = {
        {{0xD800}, 0, 0, {}},
        {{0x41, 0xDFFF}, 0, 0, {}},
        {{0xFFFFFFFFu}, 0, 0, {}},  // -1
        {{0x80000000u}, 0, 0, {}},  // the most negative
        {{0x41, 0xDC00, 0x42}, utf8_continue_past_errors, 2, {0x41, 0x42}},
        {{0x80000000u, 0x43}, utf8_continue_past_errors, 1, {0x43}},
        {{0xFEFF, 0x41}, 0, 4, {0xEF, 0xBB, 0xBF, 0x41}},
        {{0xFEFF, 0x41}, utf8_drop_byte_order_marks, 1, {0x41}},
        {{0xFEFF, 0xDC00, 0x41}, utf8_drop_byte_order_marks, 0, {}},
        {{0xFEFF, 0xDC00, 0x41}, utf8_continue_past_errors | utf8_drop_byte_order_marks, 1, {0x41}},
        {{0xD800, 0xFEFF}, 3, 0, {}},  // everything skipped: an empty result
    };
    for (const Case& k : cases) {
        // Sixteen bytes are more than any row needs, so a 0 here comes from the input and not from
        // lack of room.
        const auto written = encode(k.in, 16, k.flags, 0xFF);
        EXPECT_EQ(written.first, k.result);
        if (k.result != 0) {
            EXPECT_EQ(written.second, k.bytes);
        }
        const std::wstring in = wide(k.in);
        EXPECT_EQ(wchar_to_utf8_f(in.data(), in.size(), nullptr, 0, k.flags), k.result) << "counting";
    }
}

TEST(Utf8Routines, ArgumentChecksReturnZero) {
    const std::wstring in = L"a";
    char out[4];
    wchar_t wout[4];
    EXPECT_EQ(wchar_to_utf8(nullptr, 1, out, 4), 0u);
    EXPECT_EQ(wchar_to_utf8(in.data(), 0, out, 4), 0u);
    // A real buffer of size 0 is not a request to count, which would return 1 for this text.
    EXPECT_EQ(wchar_to_utf8(in.data(), 1, out, 0), 0u);
    EXPECT_EQ(wchar_to_utf8_f(in.data(), 1, out, 0, 3), 0u);
    EXPECT_EQ(utf8_to_wchar(nullptr, 1, wout, 4, 0), 0u);
    EXPECT_EQ(utf8_to_wchar("a", 0, wout, 4, 0), 0u);
    EXPECT_EQ(utf8_to_wchar("a", 1, wout, 0, 0), 0u);
}

TEST(Utf8ToWchar, LenientFormsFlagsAndErrors) {
    struct Case {
        Bytes in;
        int flags;
        std::size_t result;  // with room for everything
        Wide values;
        std::size_t counted;  // with a null output
    };
    constexpr int skip = utf8_continue_past_errors;
    constexpr int marks = utf8_drop_byte_order_marks;
    // The two counts differ where a value is decoded but not stored: ED A0 80 gives 0xD000 + 0x800
    // = 0xD800, which the counting pass includes. A count is therefore an upper bound in these
    // rows. After E2 82 the byte 41 is not swallowed with the broken sequence but read as a
    // character of its own.
    const Case cases[] = {
        {{0x41, 0x42}, 0, 2, {0x41, 0x42}, 2},
        {{0xE0, 0x80, 0x80}, 0, 1, {0x0}, 1},  // overlong, accepted
        {{0xC0, 0x80}, 0, 0, {}, 0},           // refused lead
        {{0xC0, 0x80}, skip, 1, {0x0}, 1},     // read as a 2-byte lead
        {{0xC1, 0xBF}, skip, 1, {0x7F}, 1},
        {{0xF5, 0x80, 0x80, 0x80}, 0, 0, {}, 0},
        {{0xF5, 0x80, 0x80, 0x80}, skip, 1, {0x140000}, 1},
        {{0xFF, 0x41}, 0, 0, {}, 0},
        {{0xFF, 0x41}, skip, 1, {0x41}, 1},
        {{0xFE, 0x41}, 0, 0, {}, 0},
        {{0x41, 0xFE, 0x42}, skip, 2, {0x41, 0x42}, 2},
        {{0x41, 0x80, 0x42}, 0, 0, {}, 0},  // stray continuation
        {{0x41, 0x80, 0x42}, skip, 2, {0x41, 0x42}, 2},
        {{0xE2, 0x82}, 0, 0, {}, 0},  // truncated at the end
        {{0xE2, 0x82, 0x41}, 0, 0, {}, 0},
        {{0xE2, 0x82, 0x41}, skip, 1, {0x41}, 1},
        {{0xF0, 0x9F, 0x98}, skip, 0, {}, 0},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, 0, 1, {0x200000}, 1},
        {{0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, 0, 1, {0x7FFFFFFF}, 1},
        {{0xED, 0xA0, 0x80}, 0, 0, {}, 1},  // a surrogate: counted, never stored
        {{0x41, 0xED, 0xA0, 0x80, 0x42}, skip, 2, {0x41, 0x42}, 3},
        {{0xEF, 0xBB, 0xBF}, 0, 1, {0xFEFF}, 1},
        {{0xEF, 0xBB, 0xBF}, marks, 0, {}, 1},
        {{0xEF, 0xBB, 0xBF, 0x41}, marks, 1, {0x41}, 2},
    };
    for (const Case& k : cases) {
        const auto decoded = decode(k.in, 8, k.flags);
        EXPECT_EQ(decoded.first, k.result) << "case starting " << std::hex << unsigned(k.in[0]);
        if (k.result != 0) {
            EXPECT_EQ(decoded.second, k.values) << "case starting " << std::hex << unsigned(k.in[0]);
        }
        EXPECT_EQ(count_utf8(k.in, k.flags), k.counted) << "case starting " << std::hex << unsigned(k.in[0]);
    }
}

TEST(Utf8ToWchar, NoRoomForTheNextCharacterReturnsZero) {
    const Bytes text{0x41, 0xC3, 0xA9, 0x42};
    // C3 A9 is one value, 0xC0 + 0x29 = 0xE9, so the four bytes hold three values. With room for
    // two the result is 0, not the two that fit.
    EXPECT_EQ(decode(text, 2, 0).first, 0u);
    EXPECT_EQ(decode(text, 3, 0), std::make_pair(std::size_t(3), Wide{0x41, 0xE9, 0x42}));
}

// Deterministic pseudo-random values of every byte-length class round-trip;
// the counting passes agree with the writing passes. The decoder refuses the
// lead byte 0xF5 (values 0x140000..0x17FFFF) unless errors are skipped, so
// the round trip decodes with utf8_continue_past_errors.
TEST(Utf8Routines, RoundTripOfEveryLengthClass) {
    const std::uint32_t class_top[] = {0x7F, 0x7FF, 0xFFFF, 0x1FFFFF, 0x3FFFFFF, 0x7FFFFFFF};
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    std::uint32_t seed = 12345;
    Wide values;
    std::uint32_t low = 0;
    for (std::uint32_t top : class_top) {
        for (int i = 0; i < 50; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Keeps the value within low..top, the range of one byte length.
            std::uint32_t v = low + seed % (top - low + 1);
            // Moves a surrogate down to 0xD000..0xD7FF, still a three-byte value. A single
            // surrogate left in would make the encoder, called without flags, return 0 for the
            // whole text.
            if (v >= 0xD800 && v <= 0xDFFF) v -= 0x800;
            values.push_back(v);
        }
        values.push_back(top);
        low = top + 1;
    }
    const std::wstring in = wide(values);
    const std::size_t needed = wchar_to_utf8(in.data(), in.size(), nullptr, 0);
    std::vector<char> bytes(needed);
    // Stops the test on failure, since the decoding below needs these bytes.
    ASSERT_EQ(wchar_to_utf8(in.data(), in.size(), bytes.data(), bytes.size()), needed);
    constexpr int skip = utf8_continue_past_errors;
    // The count can equal the number of values only because the text has no surrogates and marks
    // are not dropped.
    ASSERT_EQ(utf8_to_wchar(bytes.data(), bytes.size(), nullptr, 0, skip), in.size());
    std::vector<wchar_t> back(in.size());
    ASSERT_EQ(utf8_to_wchar(bytes.data(), bytes.size(), back.data(), back.size(), skip), in.size());
    // Equal lengths would not reveal a value decoded wrongly, so the texts themselves are
    // compared.
    EXPECT_EQ(std::wstring(back.begin(), back.end()), in);
}

}  // namespace
