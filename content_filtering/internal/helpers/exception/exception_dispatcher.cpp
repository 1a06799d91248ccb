// The exception dispatcher: the exception being handled as a result code and one error line.
#include "content_filtering/internal/helpers/exception/exception_dispatcher.h"

#include <exception>
#include <new>
#include <stdexcept>

#include <boost/exception/get_error_info.hpp>

#include "content_filtering/internal/helpers/exception/logic_error.h"
#include "oru/boundary/exception_insertion.h"
#include "oru/exception/exception.h"
#include "oru/exception/failure_exceptions.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/exception/throw_site.h"
#include "oru/result_codes.h"
#include "oru/trace/trace_statement.h"
#include "oru/types/basic_string.h"

namespace cf::helpers {

namespace {

constexpr char kSourcePath[] = "content_filtering/internal/helpers/exception/exception_dispatcher";
constexpr oru::ThrowSite kTracerCheck{kSourcePath, 30};

// The display text of an exception as a trace operand, so that it is built
// only when the host accepts the line.
struct DisplayTextOf {
    // Only a reference, so the operand must not outlive the handler that caught the exception.
    const oru::Exception& exception;
};

oru::detail::TraceStream2& operator<<(oru::detail::TraceStream2& stream, const DisplayTextOf& operand) noexcept {
    try {
        // Empty when memory runs out; throws when a text cannot be decoded.
        const oru::types::string16_t text = operand.exception.DisplayText();
        oru::detail::stream_insert(stream, static_cast<const char*>(nullptr), 0, text.data(), text.length());
    } catch (...) {
        // Being noexcept, the operator must stop a conversion failure here, or it would end the
        // process; the marker text keeps the rest of the line.
        stream << oru::detail::kDisplayTextConversionError;
    }
    return stream;
}

// Writes "function: " + fixed + text at level 300, if the tracer accepts it.
template <class Text>
void TraceFailure(oru::ITracer* tracer, const char* function, const char16_t* fixed, const Text& text) noexcept {
    ORU_TRACE(tracer, oru::ITracer::Error) << function << u": " << fixed << text;
}

}  // namespace

ExceptionDispatcher::ExceptionDispatcher(oru::ITracer* tracer) : m_tracer(tracer) {
    if (!tracer)
        ThrowLogicError("ExceptionDispatcher", kTracerCheck.path, kTracerCheck.line, "Null tracer parameter",
                        oru::result::InvalidArgument);
}

int ExceptionDispatcher::Dispatch(const char* function) const {
    oru::ITracer* const tracer = m_tracer.get();
    try {
        // A bare throw keeps the dynamic type, which the handlers below test in order, so derived
        // types must come before their bases. With no exception in flight it calls std::terminate.
        throw;
    } catch (const LogicError& e) {
        // Null when no ResultInfo is attached: a LogicError from ThrowLogicError with
        // InvalidArgument returns that code, one constructed directly returns Unexpected.
        const int* code = boost::get_error_info<except_info::ResultInfo>(e);
        // Unlike DisplayTextOf, what() runs before the tracer is asked, so its text is built even
        // for a refused line.
        TraceFailure(tracer, function, u"", e.what());
        return code ? *code : oru::result::Unexpected;
    } catch (const oru::ResultCodeException& e) {
        TraceFailure(tracer, function, u"oru::ResultCodeException ", DisplayTextOf{e});
        return e.Code();
    } catch (const oru::RuntimeError& e) {
        TraceFailure(tracer, function, u"oru::RuntimeError ", DisplayTextOf{e});
        return oru::result::Unexpected;
    } catch (const oru::Exception& e) {
        TraceFailure(tracer, function, u"oru::Exception ", DisplayTextOf{e});
        return oru::result::Unexpected;
    } catch (const std::bad_alloc& e) {
        TraceFailure(tracer, function, u"Not enough memory ", e.what());
        return oru::result::OutOfMemory;
    } catch (const std::invalid_argument& e) {
        TraceFailure(tracer, function, u"Invalid argument ", e.what());
        return oru::result::InvalidArgument;
    } catch (const std::exception& e) {
        // Catches the remaining standard types; std::out_of_range, for example, ends up here and
        // gives UnspecifiedError.
        TraceFailure(tracer, function, u"", e.what());
        return oru::result::UnspecifiedError;
    }
}

}  // namespace cf::helpers
