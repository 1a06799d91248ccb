// The result type of a conversion: the converted container, returned by value.
#pragma once

namespace oru {
namespace text {
namespace detail {

template <class T>
struct ConversionResultTraits {
    using by_value_type = T;
};

}  // namespace detail
}  // namespace text
}  // namespace oru
