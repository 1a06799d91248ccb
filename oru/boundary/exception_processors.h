// The exception processors oru::detail::HandleException reports a caught
// exception to: one that writes nothing, and one that writes one trace line.
// Each is built on the caller's stack for one classification.
#pragma once

#include <exception>

#include "oru/exception/exception.h"
#include "oru/interfaces/itracer.h"

namespace oru::detail {

// No Process operations, so the classifier only classifies.
struct VoidExceptionProcessor {};

// Writes `message` followed by the exception's text, at `level`, through the
// trace statement.
struct TraceExceptionProcessor {
    // Not owned, not referenced; null writes nothing.
    ITracer* tracer;
    // Written ahead of the exception's text; null counts as empty.
    const char* message;
    ITracer::TraceLevel level;

    // One line: message, then what() ("(null)" when what() is null). Nothing
    // when there is no tracer or it declines the level. Never throws.
    void Process(const std::exception& exception) const noexcept;

    // One line: message, then the exception chain's display texts joined by
    // ";" (exception_insertion.h). Nothing when there is no tracer or it
    // declines the level. Never throws.
    void Process(const Exception& exception) const noexcept;
};

}  // namespace oru::detail
