// What the formatting functions need to know about a target string.
#pragma once

namespace oru::stream {

template <class String>
struct stream_traits {
    using char_type = typename String::value_type;
};

}  // namespace oru::stream
