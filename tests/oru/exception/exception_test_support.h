// Instruments shared by the exception tests: UTF-8 views of framework
// strings and an exception type that counts its lives.
#pragma once

#include <string>

#include "oru/exception/exception.h"
#include "oru/trace/utf16_to_utf8.h"
#include "oru/types/basic_string.h"

namespace exception_test {

// The UTF-8 form of `text` (surrogates paired as the trace stream pairs them).
inline std::string Utf8(const oru::types::string16_t& text) {
    std::string out(static_cast<std::size_t>(oru::detail::MeasureUtf8(text.data(), text.length())), '\0');
    oru::detail::EncodeUtf8(text.data(), text.length(), &out[0], static_cast<unsigned>(out.size()));
    return out;
}

// A framework exception whose constructions and destructions are counted, so
// that a test sees each nested object destroyed exactly once.
class CountedException : public oru::ExceptionBase<CountedException, oru::Exception> {
public:
    static int s_made;       // constructions, copies included
    static int s_destroyed;  // destructions

    CountedException(const char* file, int line, const char* what = "CountedException")
        : ExceptionBase(file, line), m_what(what) {
        ++s_made;
    }
    CountedException(const char* file, int line, oru::Exception* nested, const char* what = "CountedException")
        : ExceptionBase(file, line, oru::types::string16_t(), nested), m_what(what) {
        ++s_made;
    }
    CountedException(const CountedException& other) : ExceptionBase(other), m_what(other.m_what) { ++s_made; }
    ~CountedException() override { ++s_destroyed; }

    const char* what() const noexcept override { return m_what; }

    static void Reset() { s_made = s_destroyed = 0; }

private:
    const char* m_what;
};

inline int CountedException::s_made = 0;
inline int CountedException::s_destroyed = 0;

}  // namespace exception_test
