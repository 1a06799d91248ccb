// The layer between every concrete framework exception and its base class:
//
//   class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> { ... };
//
// It gives Derived the Throw() and Clone() of oru::Exception, both made as
// Derived, so that code holding an oru::Exception& rethrows or copies the
// most-derived object with all its fields. It inherits Base's constructors and
// adds no state, and it overrides neither what() nor Text(): the concrete
// class does.
#pragma once

#include "oru/exception/exception.h"

namespace oru {

template <class Derived, class Base>
class ExceptionBase : public Base {
public:
    using Base::Base;

    // Throws a copy of this object as Derived; std::bad_alloc when the copy
    // fails.
    [[noreturn]] void Throw() const override { throw Derived(static_cast<const Derived&>(*this)); }

    // Returns a new Derived copied from this object; the caller owns it.
    // Throws std::bad_alloc.
    Exception* Clone() const override { return new Derived(static_cast<const Derived&>(*this)); }
};

}  // namespace oru
