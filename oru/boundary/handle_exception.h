// The classifier of a caught exception: rethrows the exception being handled,
// recognises its kind, lets the processor describe it and returns its result
// code. First match wins:
//
//   oru::contract::RequireViolation    Process(const Exception&)       0x80000073
//   oru::contract::InvariantViolation  Process(const Exception&)       0x80000074
//   oru::contract::EnsureViolation     Process(const Exception&)       0x80000075
//   oru::ResultCodeException (+ kin)   Process(const Exception&)       its code; 0x80000040 for 0
//   any other oru::Exception           Process(const Exception&)       0x80000072
//   std::bad_alloc                     Process(const std::exception&)  0x80000041
//   std::length_error                  Process(const std::exception&)  0x80000041
//   any other std::exception           Process(const std::exception&)  0x80000072
//   anything else                      nothing                         0x80000072
//
// A processor without a matching Process operation (VoidExceptionProcessor)
// is not called.
#pragma once

#include <exception>
#include <new>
#include <stdexcept>

#include "oru/exception/contract_exceptions.h"
#include "oru/exception/exception.h"
#include "oru/exception/result_code_exceptions.h"
#include "oru/result_codes.h"

namespace oru::detail {

template <class Processor, class Caught>
auto ProcessCaught(Processor& processor, const Caught& caught, int) noexcept
    -> decltype(processor.Process(caught), void()) {
    processor.Process(caught);
}

template <class Processor, class Caught>
void ProcessCaught(Processor&, const Caught&, long) noexcept {}

// Call only from inside a catch handler (with no exception being handled the
// rethrow terminates the program). The processor's Process operations must not
// throw. Never throws.
template <class Processor>
int HandleException(Processor& processor) noexcept {
    try {
        throw;
    } catch (const contract::RequireViolation& e) {
        ProcessCaught(processor, static_cast<const Exception&>(e), 0);
        return result::RequireViolation;
    } catch (const contract::InvariantViolation& e) {
        ProcessCaught(processor, static_cast<const Exception&>(e), 0);
        return result::InvariantViolation;
    } catch (const contract::EnsureViolation& e) {
        ProcessCaught(processor, static_cast<const Exception&>(e), 0);
        return result::EnsureViolation;
    } catch (const ResultCodeException& e) {
        ProcessCaught(processor, static_cast<const Exception&>(e), 0);
        return e.Code() == 0 ? result::Unexpected : e.Code();
    } catch (const Exception& e) {
        ProcessCaught(processor, e, 0);
        return result::UnknownException;
    } catch (const std::bad_alloc& e) {
        ProcessCaught(processor, static_cast<const std::exception&>(e), 0);
        return result::OutOfMemory;
    } catch (const std::length_error& e) {
        ProcessCaught(processor, static_cast<const std::exception&>(e), 0);
        return result::OutOfMemory;
    } catch (const std::exception& e) {
        ProcessCaught(processor, e, 0);
        return result::UnknownException;
    } catch (...) {
        return result::UnknownException;
    }
}

}  // namespace oru::detail
