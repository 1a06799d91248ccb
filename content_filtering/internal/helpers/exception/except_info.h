// Error information that the content-filtering code attaches to its
// exceptions with Boost.Exception:
//
//     throw LogicError(text) << except_info::DescriptionInfo(text)
//                            << except_info::ResultInfo(code);
//
// Boost's diagnostic text names each one by its pointer-to-tag type, for
// example "[cf::helpers::except_info::ResultT_*] = -2147483578".
#pragma once

#include <string>

#include <boost/exception/info.hpp>

namespace cf::helpers::except_info {

// Tag of the result code to report for the exception.
struct ResultT_;
// Tag of a human-readable description.
struct Description_;

using ResultInfo = boost::error_info<ResultT_, int>;
using DescriptionInfo = boost::error_info<Description_, std::string>;

}  // namespace cf::helpers::except_info
