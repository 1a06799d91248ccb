// The result type of a conversion: the converted container, returned by value.
#pragma once

namespace oru::text::detail {

template <class T>
struct ConversionResultTraits {
    using by_value_type = T;
};

}  // namespace oru::text::detail
