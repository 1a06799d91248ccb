// The exception processor that writes nothing: oru::detail::HandleException
// with it only classifies the exception.
#pragma once

namespace oru {
namespace detail {

// No Process operations, so the classifier calls nothing.
struct VoidExceptionProcessor {};

}  // namespace detail
}  // namespace oru
