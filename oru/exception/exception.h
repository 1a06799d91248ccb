// The root of the framework's exceptions.
//
// An oru::Exception records where it was thrown (a static source path and a
// line), carries a UTF-16 description and may own one nested exception, which
// may own another, and so on. Every concrete class derives from it through
// oru::ExceptionBase<Derived, Base> (below), which gives it Throw() (rethrow
// as the most-derived type) and Clone() (a heap copy as that type).
//
// The concrete classes come in three families: the contract violations
// (contract_exceptions.h), the failures without a code (failure_exceptions.h)
// and those carrying a result code (result_code_exceptions.h). Interface
// boundaries turn a caught exception into a result code and a trace line
// (oru/boundary/manage_exception.h); the line shows DisplayText() of the
// exception and of each nested one.
#pragma once

#include <exception>

#include "oru/types/basic_string.h"

namespace oru {

class Exception : public std::exception {
public:
    // Thrown at `file` (a static text that is not copied) and `line`, with an
    // empty description on the process heap and no nested exception.
    Exception(const char* file, int line) noexcept;

    // As above, with a copy of `description` (sharing its allocator); takes
    // ownership of `nested`, which may be null, and deletes it also when the
    // copy of the description throws. Throws std::bad_alloc.
    Exception(const char* file, int line, const types::string16_t& description, Exception* nested = nullptr);

    // Copies the throw site and the reserved word, copies the description
    // (same allocator) and owns a clone of `other`'s nested exception.
    // Throws std::bad_alloc; the partly built copy is destroyed.
    Exception(const Exception& other);

    Exception& operator=(const Exception&) = delete;

    // Deletes the nested exception, if any.
    ~Exception() override;

    const char* File() const noexcept { return m_file; }
    int Line() const noexcept { return m_line; }
    const types::string16_t& Description() const noexcept { return m_description; }
    // The owned nested exception, or null.
    const Exception* Nested() const noexcept { return m_nested; }

    // The exception's own text: here a copy of the description; result-code
    // exceptions put their code and its message here.
    // Throws std::bad_alloc (std::length_error at the string's size limit).
    virtual types::string16_t Text() const;

    // Throws a copy of this object made as its most-derived type (std::bad_alloc
    // when that copy fails).
    [[noreturn]] virtual void Throw() const = 0;

    // Returns a new heap copy of this object made as its most-derived type; the
    // caller owns it. Throws std::bad_alloc.
    virtual Exception* Clone() const = 0;

    // The one-line text shown in trace lines, on the process heap:
    //   what() " - " Text() ". At " File() "(" Line() ") "
    // with what(), the file and the decimal line decoded from the current
    // locale's multibyte encoding (a null text decodes to nothing). Every
    // display text ends with a blank.
    // Returns an empty string when memory runs out while it is built.
    // Throws std::bad_cast when what() or the file cannot be decoded.
    types::string16_t DisplayText() const;

private:
    const char* m_file;
    int m_line;
    // Set to 0 and copied; read by nothing.
    unsigned m_reserved;
    types::string16_t m_description;
    Exception* m_nested;
};

// The layer between every concrete framework exception and its base class:
//
//   class CheckFailedException : public ExceptionBase<CheckFailedException, Exception> { ... };
//
// It gives Derived the Throw() and Clone() of oru::Exception, both made as
// Derived, so that code holding an oru::Exception& rethrows or copies the
// most-derived object with all its fields. It inherits Base's constructors and
// adds no state, and it overrides neither what() nor Text(): the concrete
// class does.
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
