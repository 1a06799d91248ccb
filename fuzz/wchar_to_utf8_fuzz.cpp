// Properties of wchar_to_utf8_f on arbitrary 32-bit elements (the first byte
// selects the flags, the rest are elements, four bytes each): nothing is
// written past out_size; the counting pass gives exactly the size the writing
// pass writes; an output one byte too small is refused; and every element
// that is not skipped reads back unchanged through utf8_to_wchar.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "trace/utf8.h"

namespace {

constexpr char guard = static_cast<char>(0xA5);
constexpr std::size_t guard_count = 8;

void check(bool condition) {
    if (!condition) std::abort();
}

std::size_t encode_guarded(const std::vector<wchar_t>& in, std::size_t out_size, int flags, std::vector<char>& out) {
    out.assign(out_size + guard_count, guard);
    const std::size_t n = wchar_to_utf8_f(in.data(), in.size(), out.data(), out_size, flags);
    for (std::size_t i = out_size; i < out.size(); ++i) check(out[i] == guard);
    check(n <= out_size);
    return n;
}

bool skipped_or_refused(std::int32_t value) { return value < 0 || (value >= 0xD800 && value <= 0xDFFF); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int flags = data[0] & 3;
    std::vector<wchar_t> in((size - 1) / 4);
    for (std::size_t i = 0; i < in.size(); ++i) {
        std::int32_t value;
        std::memcpy(&value, data + 1 + 4 * i, 4);
        in[i] = static_cast<wchar_t>(value);
    }
    if (in.empty()) return 0;
    if (flags == 0)
        check(wchar_to_utf8(in.data(), in.size(), nullptr, 0) == wchar_to_utf8_f(in.data(), in.size(), nullptr, 0, 0));

    std::vector<wchar_t> expected;
    bool refused = false;
    for (wchar_t v : in) {
        const std::int32_t value = static_cast<std::int32_t>(v);
        if (skipped_or_refused(value)) {
            if (!(flags & utf8_continue_past_errors)) refused = true;
            continue;
        }
        if ((flags & utf8_drop_byte_order_marks) && value == 0xFEFF) continue;
        expected.push_back(v);
    }

    const std::size_t counted = wchar_to_utf8_f(in.data(), in.size(), nullptr, 0, flags);
    std::vector<char> out;
    if (refused) {
        check(counted == 0);
        check(encode_guarded(in, 64, flags, out) == 0);
        return 0;
    }
    if (expected.empty()) {
        check(counted == 0);
        return 0;
    }
    check(counted >= expected.size() && counted <= 6 * expected.size());
    check(encode_guarded(in, counted, flags, out) == counted);
    check(encode_guarded(in, counted - 1, flags, out) == 0);

    encode_guarded(in, counted, flags, out);
    // 0xF5 leads (values 0x140000..0x17FFFF) read back only when errors are skipped.
    std::vector<wchar_t> back(expected.size() + 1);
    check(utf8_to_wchar(out.data(), counted, back.data(), back.size(), utf8_continue_past_errors) == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) check(back[i] == expected[i]);
    return 0;
}
