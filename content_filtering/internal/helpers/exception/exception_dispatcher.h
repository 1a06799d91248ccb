// Turns the exception being handled into a result code and one error line
// (level 300) naming the operation that failed. The service factory holds one
// and calls it from its handlers:
//
//     catch (const std::exception&) { return m_dispatcher.Dispatch("FinalConstruct"); }
//
// | Caught as                    | Line after "function: "                   | Result                       |
// |------------------------------|-------------------------------------------|------------------------------|
// | cf::helpers::LogicError      | its what() (Boost's diagnostic text)      | its ResultInfo, else 0x80000040 |
// | oru::ResultCodeException (+) | "oru::ResultCodeException " display text  | its code, unchanged          |
// | oru::RuntimeError            | "oru::RuntimeError " display text         | 0x80000040                   |
// | other oru::Exception         | "oru::Exception " display text            | 0x80000040                   |
// | std::bad_alloc               | "Not enough memory " what()               | 0x80000041                   |
// | std::invalid_argument        | "Invalid argument " what()                | 0x80000046                   |
// | other std::exception         | what()                                    | 0x8000004b                   |
//
// The display text is DisplayText() of the exception itself (nested ones are
// not written); empty when memory runs out, "<Exception display text
// conversion error>" when it cannot be built for another reason.
#pragma once

#include "oru/interfaces/itracer.h"
#include "oru/object/objptr.h"

namespace cf::helpers {

class ExceptionDispatcher {
public:
    // Takes a reference to `tracer`. Throws LogicError "Null tracer parameter"
    // (result 0x80000046, thrown in "ExceptionDispatcher") for a null tracer.
    explicit ExceptionDispatcher(oru::ITracer* tracer);

    // Must be called inside a handler of std::exception. Returns the result
    // code of the exception being handled and writes its line (see the
    // table) through the tracer, unless the tracer refuses the message.
    // `function` names the failed operation; null is written as "(null)".
    // Raises nothing of its own.
    int Dispatch(const char* function) const;

private:
    oru::objptr_t<oru::ITracer> m_tracer;
};

}  // namespace cf::helpers
