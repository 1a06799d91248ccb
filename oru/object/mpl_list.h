// A compile-time list of types: the interfaces an object answers.
#pragma once

namespace oru::mpl_v2 {

template <class... Types>
struct mpl_list {};

}  // namespace oru::mpl_v2
