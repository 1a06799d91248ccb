// A compile-time list of types: the interfaces an object answers.
#pragma once

namespace oru {
namespace mpl_v2 {

template <class... Types>
struct mpl_list {};

}  // namespace mpl_v2
}  // namespace oru
