// The trace stream's UTF-16 to UTF-8 paths on arbitrary units (two bytes
// each, after a first byte that picks a room): the fast passes, with the
// target's blocks and with the word blocks, give the plain ones' size and
// bytes in every writer, and nothing is written past the room or past the
// bytes written.
//
// - MeasureUtf8Of: fast and plain agree;
// - EncodeUtf8Of with a room below, at and above the size: fast and plain
//   write the same count and bytes, and leave the rest of the output alone;
// - EncodeUtf8 (three bytes a unit when it has them), EncodeMeasuredUtf8 and
//   EncodeUtf8Reserving (one reservation of the exact size) write the plain
//   bytes, and PutShortOneByteUtf8 writes them or nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "oru/trace/utf16_to_utf8.h"

namespace {

constexpr char kGuard = static_cast<char>(0xA5);
constexpr unsigned kGuardBytes = 16;

void Check(bool condition) {
    if (!condition) std::abort();
}

// The output of one writer: the bytes it wrote, and a check that the rest,
// up to a guard behind the room, is untouched.
template <class Write>
std::string Written(unsigned room, Write write) {
    std::vector<char> out(room + kGuardBytes, kGuard);
    const unsigned written = write(out.data(), room);
    Check(written <= room);
    for (std::size_t i = written; i < out.size(); ++i) Check(out[i] == kGuard);
    return std::string(out.data(), written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace oru::detail;
    if (size < 1) return 0;
    std::u16string text((size - 1) / 2, u'\0');
    if (!text.empty()) std::memcpy(&text[0], data + 1, 2 * text.size());
    const char16_t* units = text.data();
    const auto length = static_cast<unsigned>(text.size());

    using utf16_blocks::NativeBlocks;
    using utf16_blocks::NoBlocks;
    using utf16_blocks::WordBlocks;
    const std::uint64_t bytes = MeasureUtf8Of<NoBlocks>(units, length);
    Check(MeasureUtf8Of<NativeBlocks>(units, length) == bytes);
    Check(MeasureUtf8Of<WordBlocks>(units, length) == bytes);
    const auto exact = static_cast<unsigned>(bytes);
    const std::string plain =
        Written(exact, [&](char* out, unsigned room) { return EncodeUtf8Of<NoBlocks>(units, length, out, room); });
    Check(plain.size() == bytes);

    // A room picked by the first byte: short of the size, exact, or larger.
    const unsigned picked = data[0] % 4 == 0 ? exact + data[0] : exact * (data[0] % 64) / 63;
    for (unsigned room : {picked, exact, 3 * length}) {
        const auto fast =
            Written(room, [&](char* out, unsigned r) { return EncodeUtf8Of<NativeBlocks>(units, length, out, r); });
        const auto word =
            Written(room, [&](char* out, unsigned r) { return EncodeUtf8Of<WordBlocks>(units, length, out, r); });
        const auto slow =
            Written(room, [&](char* out, unsigned r) { return EncodeUtf8Of<NoBlocks>(units, length, out, r); });
        Check(fast == slow && word == slow);
        Check(room < exact || fast == plain);
        Check(Written(room, [&](char* out, unsigned r) { return EncodeUtf8(units, length, out, r); }) == slow);
    }
    Check(Written(exact, [&](char* out, unsigned r) { return EncodeMeasuredUtf8(units, length, out, r); }) == plain);
    // A short text of one-byte units at once, in either kind of blocks: its
    // bytes, or nothing.
    const auto put_short = [&](auto blocks) {
        using Blocks = decltype(blocks);
        bool put = false;
        const std::string written = Written(length, [&](char* out, unsigned) {
            put = PutShortOneByteUtf8<Blocks>(units, length, out);
            return put ? length : 0u;
        });
        Check(put == (bytes == length && length >= Blocks::kShortMin && length <= Blocks::kShortMax));
        Check(!put || written == plain);
    };
    put_short(NativeBlocks());
    put_short(WordBlocks());

    std::vector<char> reserved(exact + kGuardBytes, kGuard);
    unsigned reservations = 0;
    EncodeUtf8Reserving(units, length, [&](unsigned n) -> void* {
        ++reservations;
        Check(n == exact);
        return reserved.data();
    });
    Check(reservations == 1);
    Check(std::string(reserved.data(), exact) == plain);
    for (std::size_t i = exact; i < reserved.size(); ++i) Check(reserved[i] == kGuard);
    return 0;
}
