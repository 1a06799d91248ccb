// Turning the exception being handled into a result code at an interface
// boundary:
//
//     try {
//         ...
//     } catch (...) {
//         return oru::ManageException(locator, "Exception during object construction: ");
//     }
//
// Every form rethrows the current exception, classifies it (the table in
// handle_exception.h) and returns its code; the tracing forms also write one
// line describing it. Call them only from inside a catch handler. None of
// them throws.
#pragma once

#include "oru/boundary/exception_insertion.h"
#include "oru/boundary/exception_processors.h"
#include "oru/boundary/handle_exception.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itracer.h"

namespace oru {

// The code alone; nothing is written.
int ManageException() noexcept;

// The code, and one line at `level` on `tracer` (null: none): `message`
// (null: empty), then the exception's text (what(), or for a framework
// exception the display texts of its chain).
int ManageException(ITracer* tracer, ITracer::TraceLevel level, const char* message) noexcept;

// The code, and one line at level 300 (Error) on the tracer that `locator`
// hands out (GetInterface(ITracer::IID, 0)). A null locator or a failed lookup
// writes nothing. The tracer obtained is released once before returning.
int ManageException(IServiceLocator* locator, const char* message) noexcept;

}  // namespace oru
