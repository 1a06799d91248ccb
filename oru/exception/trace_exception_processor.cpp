/*
 * Each overload writes one trace statement at the processor's level, led by the message, or by an
 * empty text when it is null.
 */
#include "oru/exception/trace_exception_processor.h"

#include "oru/exception/exception_insertion.h"
#include "oru/trace/trace_statement.h"

namespace oru {
namespace detail {

void TraceExceptionProcessor::Process(const std::exception& exception) const noexcept {
    ORU_TRACE(tracer, level) << (message ? message : "") << exception.what();
}

// Inserts the exception object itself, not just its what().
void TraceExceptionProcessor::Process(const Exception& exception) const noexcept {
    ORU_TRACE(tracer, level) << (message ? message : "") << exception;
}

}  // namespace detail
}  // namespace oru
