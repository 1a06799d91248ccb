// Decoding a range of source characters into a framework string: `Decoder`
// reads one character of the source encoding, `Encoder` writes it as code
// units of the target string. The source is measured in full before anything
// is written, so a text is either converted whole or the target is left as it
// was.
#pragma once

#include <cstdint>

#include "oru/result_codes.h"
#include "oru/types/basic_string.h"
#include "oru/types/range.h"

namespace oru::detail {

template <class Decoder, class Encoder>
struct ConvertToContainer {
    using source_type = typename Decoder::source_type;
    using char_type = typename Encoder::char_type;
    using container_type = oru::types::basic_string_t<char_type>;
    using range_type = oru::types::range_t<const source_type*>;

    // Adds up the units of every character of `source` into `units`.
    // Returns false, `units` unspecified, when a character cannot be decoded
    // or has no form in the target encoding.
    static bool Measure(const range_type& source, std::uint64_t& units) noexcept {
        units = 0;
        for (const source_type* p = source.first; p != source.last;) {
            char32_t value = 0;
            const std::size_t used = Decoder::Decode(p, source.last, value);
            const unsigned size = used ? Encoder::Size(value) : 0u;
            if (size == 0) return false;
            units += size;
            p += used;
        }
        return true;
    }

    // Writes the units of every character of `source`, which Measure
    // accepted, from `out` on.
    static void Write(const range_type& source, char_type* out) noexcept {
        for (const source_type* p = source.first; p != source.last;) {
            char32_t value = 0;
            p += Decoder::Decode(p, source.last, value);
            out = Encoder::Write(value, out);
        }
    }

    // Replaces the units of `target` from `position` on with `source`
    // decoded: units before `position` stay, a gap between the old length and
    // `position` is filled with zero units, a shorter result truncates.
    // Returns 0; 0x80000046 when the source cannot be decoded; 0x80000041
    // when memory fails or the new length (position + decoded units) would
    // reach the size limit. On failure `target` is unchanged.
    static int Do(const range_type& source, container_type& target, unsigned position) noexcept {
        std::uint64_t units = 0;
        if (!Measure(source, units)) return oru::result::InvalidArgument;
        const std::uint64_t new_length = std::uint64_t(position) + units;
        if (new_length >= container_type::limit) return oru::result::OutOfMemory;
        const unsigned length = static_cast<unsigned>(new_length);
        if (length > target.capacity()) {
            try {
                target.reserve_extra(length - target.length());
            } catch (...) {
                return oru::result::OutOfMemory;
            }
        }
        // Within the capacity now: resize cannot throw.
        target.resize(length);
        Write(source, target.data() + position);
        return oru::result::Ok;
    }
};

}  // namespace oru::detail
