// The formatting functions against reference implementations:
// - stream_put_uint with arbitrary options, base and prefix, against digits
//   from snprintf (bases 8, 10, 16; with a space fill and no prefix the whole
//   field from snprintf's own width and '-' flag) and a plain digit loop for
//   the other bases;
// - stream_put_cstr against the byte-by-byte decoding it documents (the C
//   locale: bytes up to 0x7f are themselves, a higher byte ends the text);
// - ap::wstring2string against the UTF-8 encoder it is built on.
// The strings take their blocks from the host allocator, which fails the n-th
// allocation (and every later one) where the input says; then the function
// must throw std::bad_alloc, keep what it appended before as a prefix of the
// expected result, and leave no block behind. wstring2string's operator new
// fails the same way (process_heap_faults.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "heurap_host/allocator.h"
#include "oru/stream/stream_put.h"
#include "oru/types/basic_string.h"
#include "process_heap_faults.h"
#include "trace/utf8.h"
#include "trace/wstring2string.h"

namespace {

using oru::stream::format_options_t;
using String16 = oru::types::basic_string_t<char16_t>;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "formatting_fuzz: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

std::u16string Units(const String16& text) { return std::u16string(text.data(), text.length()); }

std::u16string Widen(const std::string& narrow) { return std::u16string(narrow.begin(), narrow.end()); }

std::string Digits(unsigned value, unsigned base) {
    char buffer[40];
    if (base == 8 || base == 10 || base == 16) {
        std::snprintf(buffer, sizeof buffer, base == 8 ? "%o" : base == 10 ? "%u" : "%x", value);
        return buffer;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz\0\0\0";
    std::string out;
    do {
        out.insert(out.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return out;
}

// The field of stream_put_uint as its contract describes it.
std::u16string ExpectedUint(const format_options_t& options, unsigned value, unsigned base,
                            const std::u16string& explicit_prefix) {
    std::u16string prefix = explicit_prefix;
    if (base > 39) {
        base = 39;
    } else if (prefix.empty() && options.show_base) {
        if (base == 16) prefix = u"0x";
        if (base == 8) prefix = u"0";
    }
    const std::u16string digits = Widen(Digits(value, base));
    const std::size_t content = digits.size() + prefix.size();
    const std::u16string fill = options.fill > 0xFFFF || content >= options.width
                                    ? std::u16string()
                                    : std::u16string(options.width - content, char16_t(options.fill));
    if (options.adjust > 0) return fill + prefix + digits;
    if (options.adjust == 0) return prefix + fill + digits;
    return prefix + digits + fill;
}

// With a space fill and no prefix snprintf lays out the whole field.
void CheckAgainstSnprintf(const format_options_t& options, unsigned value, unsigned base, bool prefixed,
                          const std::u16string& got) {
    if (prefixed || options.fill != u' ' || options.show_base || options.adjust == 0 || options.width > 4096) return;
    if (base != 8 && base != 10 && base != 16) return;
    const char* conversion = base == 8 ? "o" : base == 10 ? "u" : "x";
    const std::string format = std::string(options.adjust < 0 ? "%-*" : "%*") + conversion;
    std::string buffer(options.width + 40, '\0');
    const int n = std::snprintf(&buffer[0], buffer.size(), format.c_str(), int(options.width), value);
    buffer.resize(n);
    Check(got == Widen(buffer), "stream_put_uint differs from snprintf");
}

// stream_put_cstr in the C locale.
std::u16string ExpectedCstr(const format_options_t& options, const std::string& bytes) {
    // The text given is bytes.c_str(): it ends at its first zero byte.
    std::size_t size = std::min(bytes.find('\0'), bytes.size());
    if (options.precision >= 0) size = std::min<std::size_t>(size, options.precision);
    const std::u16string fill = options.fill > 0xFFFF || size >= options.width
                                    ? std::u16string()
                                    : std::u16string(options.width - size, char16_t(options.fill));
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte > 0x7f) break;
        text.push_back(byte);
    }
    return options.adjust >= 0 ? fill + text : text + fill;
}

// A prefix of `full` made of whole pieces, as left by a function that threw.
bool IsPrefix(const std::u16string& part, const std::u16string& full) {
    return part.size() <= full.size() && full.compare(0, part.size(), part) == 0;
}

template <class Put>
void RunPut(heurap::host::Allocator& allocator, std::size_t fail_at, const std::u16string& start,
            const std::u16string& expected, unsigned* appended, bool* completed, std::u16string* got, Put put) {
    *completed = false;
    {
        String16 target(start.c_str(), oru::Allocator<char16_t>(&allocator));
        allocator.FailFrom(fail_at);
        try {
            *appended = put(target);
            *completed = true;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
            Fail("a length error for a short text");
        }
        Check(target.data()[target.length()] == 0, "the target lost its terminator");
        *got = Units(target);
        if (*completed) {
            if (*got != start + expected) {
                for (char16_t c : *got) std::fprintf(stderr, "%04x ", unsigned(c));
                std::fprintf(stderr, "\n");
                for (char16_t c : start + expected) std::fprintf(stderr, "%04x ", unsigned(c));
                std::fprintf(stderr, "\n");
                Fail("the field differs from the reference");
            }
            Check(*appended == expected.size(), "a wrong count of units appended");
        } else {
            Check(fail_at != 0 && allocator.FailedAllocations() != 0, "threw without a failed allocation");
            Check(IsPrefix(*got, start + expected), "a failure left more than whole pieces");
        }
    }
    allocator.FailFrom(0);
    Check(allocator.LiveBlocks() == 0, "a string block left behind");
    Check(allocator.References() == 0, "an allocator reference left behind");
}

std::string Utf8Reference(const std::wstring& text) {
    const std::size_t size = wchar_to_utf8(text.data(), text.size(), nullptr, 0);
    std::string out(size, '\0');
    const std::size_t written = wchar_to_utf8(text.data(), text.size(), &out[0], size);
    Check(written == size, "the encoder's counting and writing passes differ");
    return out;
}

// The standard form of code points up to 0x10FFFF.
bool StandardUtf8(const std::wstring& text, std::string* out) {
    for (wchar_t element : text) {
        const std::uint32_t v = static_cast<std::uint32_t>(element);
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
        if (v < 0x80) {
            *out += char(v);
        } else if (v < 0x800) {
            *out += char(0xC0 | (v >> 6));
            *out += char(0x80 | (v & 0x3F));
        } else if (v < 0x10000) {
            *out += char(0xE0 | (v >> 12));
            *out += char(0x80 | ((v >> 6) & 0x3F));
            *out += char(0x80 | (v & 0x3F));
        } else {
            *out += char(0xF0 | (v >> 18));
            *out += char(0x80 | ((v >> 12) & 0x3F));
            *out += char(0x80 | ((v >> 6) & 0x3F));
            *out += char(0x80 | (v & 0x3F));
        }
    }
    return true;
}

void FuzzWstring2string(FuzzedDataProvider& data, std::size_t fail_at) {
    std::wstring text;
    while (data.remaining_bytes() >= 4 && text.size() < 512) {
        const std::uint32_t raw = data.ConsumeIntegral<std::uint32_t>();
        // Mostly code points, sometimes anything (surrogates, negatives, past 0x10FFFF).
        text.push_back(static_cast<wchar_t>((raw & 0x80000000u) ? raw : raw % 0x110000u));
    }
    const std::string reference = Utf8Reference(text);
    std::string standard;
    if (StandardUtf8(text, &standard)) Check(standard == reference, "the encoder differs from standard UTF-8");
    const long blocks = fuzzheap::LiveBlocks();
    bool completed = false;
    {
        std::string got;
        {
            fuzzheap::Window window(fail_at, true);
            try {
                got = ap::wstring2string(text);
                completed = true;
            } catch (const std::bad_alloc&) {
            }
        }
        // The reference is empty when the encoder refuses (a surrogate or a negative element).
        if (completed) Check(got == reference, "wstring2string differs from the encoder");
    }
    Check(fuzzheap::LiveBlocks() == blocks, "wstring2string left a process-heap block");
    if (!completed)
        Check(fail_at != 0 && fuzzheap::Failures() != 0, "wstring2string threw without a failed allocation");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const unsigned which = data.ConsumeIntegralInRange<unsigned>(0, 2);
    const std::size_t fail_at = data.ConsumeBool() ? data.ConsumeIntegralInRange<std::size_t>(1, 6) : 0;
    if (which == 2) {
        FuzzWstring2string(data, fail_at);
        return 0;
    }

    format_options_t options{};
    options.width = data.ConsumeBool() ? data.ConsumeIntegralInRange<unsigned>(0, 48)
                                       : data.ConsumeIntegralInRange<unsigned>(0, 70000);
    options.precision = data.ConsumeIntegralInRange<int>(-2, 300);
    options.adjust = data.ConsumeIntegralInRange<int>(-2, 2);
    options.fill = data.ConsumeBool() ? u' ' : data.ConsumeIntegralInRange<unsigned>(0, 0x10001);
    options.show_base = data.ConsumeBool();
    const std::u16string start = Widen(data.ConsumeRandomLengthString(40).c_str());

    heurap::host::Allocator allocator;
    unsigned appended = 0;
    bool completed = false;
    std::u16string got;
    if (which == 0) {
        const unsigned base = data.ConsumeIntegralInRange<unsigned>(2, 45);
        const unsigned value = data.ConsumeIntegral<unsigned>();
        const std::u16string prefix = Widen(data.ConsumeRandomLengthString(3));
        const std::u16string expected = ExpectedUint(options, value, base, prefix);
        RunPut(allocator, fail_at, start, expected, &appended, &completed, &got, [&](String16& target) {
            return oru::stream::stream_put_uint(target, options, value, base, prefix.data(),
                                                static_cast<unsigned>(prefix.size()));
        });
        if (completed) CheckAgainstSnprintf(options, value, base, !prefix.empty(), got.substr(start.size()));
    } else {
        std::string text = data.ConsumeRandomLengthString(300);
        if (options.precision < 0) text.push_back('\0');  // the whole text is read up to its zero byte
        const std::u16string expected = ExpectedCstr(options, text);
        RunPut(allocator, fail_at, start, expected, &appended, &completed, &got,
               [&](String16& target) { return oru::stream::stream_put_cstr(target, options, text.c_str()); });
    }
    return 0;
}
