// The exception being handled turned into a result code at an interface boundary.
#include "oru/boundary/manage_exception.h"

namespace oru {

// The overloads classify the exception in flight through detail::HandleException; the processor
// chosen decides only what is traced, not the code returned. The locator form delegates to one of
// the other two.
int ManageException() noexcept {
    detail::VoidExceptionProcessor processor;
    return detail::HandleException(processor);
}

int ManageException(ITracer* tracer, ITracer::TraceLevel level, const char* message) noexcept {
    detail::TraceExceptionProcessor processor{tracer, message, level};
    return detail::HandleException(processor);
}

int ManageException(IServiceLocator* locator, const char* message) noexcept {
    void* service = nullptr;
    // Failure codes have the top bit set, so 0x80000001 is negative as an int and fails this test.
    const bool found = locator && locator->GetInterface(ITracer::IID, 0, &service) >= 0;
    ITracer* const tracer = static_cast<ITracer*>(service);
    const int code = found ? ManageException(tracer, ITracer::Error, message) : ManageException();
    // Release must follow classification, which writes its line through this pointer.
    if (tracer) tracer->Release();
    return code;
}

}  // namespace oru
