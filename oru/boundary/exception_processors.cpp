// The two exception processors: the silent one and the one that writes a trace line.
#include "oru/boundary/exception_processors.h"

#include "oru/boundary/exception_insertion.h"
#include "oru/trace/trace_statement.h"

namespace oru::detail {

void TraceExceptionProcessor::Process(const std::exception& exception) const noexcept {
    ORU_TRACE(tracer, level) << (message ? message : "") << exception.what();
}

void TraceExceptionProcessor::Process(const Exception& exception) const noexcept {
    ORU_TRACE(tracer, level) << (message ? message : "") << exception;
}

}  // namespace oru::detail
