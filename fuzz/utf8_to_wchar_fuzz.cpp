// Properties of utf8_to_wchar on arbitrary bytes (the first byte selects the
// flags): nothing is written past out_size; the counting pass bounds the
// writing pass and fails where it fails; every stored value is a wide
// character the encoder accepts and that reads back unchanged; an output one
// element too small is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "trace/utf8.h"

namespace {

constexpr wchar_t guard = static_cast<wchar_t>(0x5A5A5A5A);
constexpr std::size_t guard_count = 4;

void check(bool condition) {
    if (!condition) std::abort();
}

std::size_t decode_guarded(const char* in, std::size_t size, std::size_t out_size, int flags,
                           std::vector<wchar_t>& out) {
    out.assign(out_size + guard_count, guard);
    const std::size_t n = utf8_to_wchar(in, size, out.data(), out_size, flags);
    for (std::size_t i = out_size; i < out.size(); ++i) check(out[i] == guard);
    check(n <= out_size);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int flags = data[0] & 3;
    const char* in = reinterpret_cast<const char*>(data + 1);
    const std::size_t in_size = size - 1;

    const std::size_t counted = utf8_to_wchar(in, in_size, nullptr, 0, flags);
    std::vector<wchar_t> out;
    const std::size_t stored = decode_guarded(in, in_size, counted + 1, flags, out);
    check(stored <= counted);
    if (counted == 0) return 0;

    // Exactly as many elements as counted is always room enough.
    check(decode_guarded(in, in_size, counted, flags, out) == stored);
    if (stored == 0) return 0;
    const std::vector<wchar_t> values(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(stored));
    for (wchar_t v : values) {
        const std::int32_t value = static_cast<std::int32_t>(v);
        check(value >= 0 && !(value >= 0xD800 && value <= 0xDFFF));
        if (flags & utf8_drop_byte_order_marks) check(value != 0xFEFF);
    }
    if (stored > 1) check(decode_guarded(in, in_size, stored - 1, flags, out) == 0);

    // Every stored value encodes, and the encoding reads back unchanged.
    const std::size_t bytes = wchar_to_utf8(values.data(), values.size(), nullptr, 0);
    check(bytes != 0);
    std::vector<char> utf8(bytes);
    check(wchar_to_utf8(values.data(), values.size(), utf8.data(), utf8.size()) == bytes);
    std::vector<wchar_t> back;
    check(decode_guarded(utf8.data(), utf8.size(), values.size(), utf8_continue_past_errors, back) == values.size());
    for (std::size_t i = 0; i < values.size(); ++i) check(back[i] == values[i]);
    return 0;
}
