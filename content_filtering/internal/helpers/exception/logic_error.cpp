// The content-filtering logic error: its text and its Boost error information.
#include "content_filtering/internal/helpers/exception/logic_error.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/exception/info.hpp>

namespace cf::helpers {

LogicError::LogicError(const std::string& message) : std::logic_error(message) {}

const char* LogicError::what() const noexcept {
    // diagnostic_information_what builds the text without asking what() for
    // the std::exception part, so this does not recurse; Boost's own
    // diagnostic_information(*this) would (it embeds what()).
    const char* text = boost::diagnostic_information_what(*this, true);
    return text ? text : std::logic_error::what();
}

void ThrowLogicError(const char* function, const char* file, int line, const std::string& description, int result) {
    LogicError error(description);
    // Set the location directly rather than through boost::throw_exception,
    // which would throw a wrapper type instead of LogicError itself.
    error << boost::throw_function(function) << boost::throw_file(file) << boost::throw_line(line)
          << except_info::DescriptionInfo(description) << except_info::ResultInfo(result);
    throw error;
}

}  // namespace cf::helpers
