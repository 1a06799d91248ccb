// The framework's root exception: where it was raised, its description, its nested exception and its display text.
#include "oru/exception/exception.h"

#include <cstdio>
#include <new>

#include "oru/text/cast.h"

namespace oru {

namespace {

// Appends a fixed ASCII piece of the display text.
template <unsigned N>
void AppendLiteral(types::string16_t& text, const char16_t (&piece)[N]) {
    // N counts the terminating zero, which must stay out of the text.
    text.append_by_traits(piece, N - 1);
}

void AppendDecoded(types::string16_t& text, const char* narrow) {
    const types::string16_t decoded = text::Cast<types::string16_t>(narrow);
    text.append_by_traits(decoded.data(), decoded.length());
}

}  // namespace

Exception::Exception(const char* file, int line) noexcept
    : m_file(file), m_line(line), m_reserved(0), m_description(), m_nested(nullptr) {}

// This handler rethrows implicitly at its end, and ~Exception never runs for the unfinished
// object, so `nested` is deleted exactly once.
Exception::Exception(const char* file, int line, const types::string16_t& description, Exception* nested) try
    : m_file(file), m_line(line), m_reserved(0), m_description(description), m_nested(nested) {
} catch (...) {
    // The nested exception was handed over: it goes with the failed owner.
    delete nested;
}

Exception::Exception(const Exception& other)
    : std::exception(other),
      m_file(other.m_file),
      m_line(other.m_line),
      m_reserved(other.m_reserved),
      m_description(other.m_description),
      m_nested(other.m_nested ? other.m_nested->Clone() : nullptr) {}

Exception::~Exception() { delete m_nested; }

types::string16_t Exception::Text() const { return m_description; }

types::string16_t Exception::DisplayText() const {
    try {
        types::string16_t text = text::Cast<types::string16_t>(what());
        AppendLiteral(text, u" - ");
        const types::string16_t own = Text();
        text.append_by_traits(own.data(), own.length());
        AppendLiteral(text, u". At ");
        AppendDecoded(text, m_file);
        AppendLiteral(text, u"(");
        char line[64];
        std::snprintf(line, sizeof line, "%d", m_line);
        AppendDecoded(text, line);
        AppendLiteral(text, u") ");
        return text;
    } catch (const std::bad_alloc&) {
        return types::string16_t();
    }
}

}  // namespace oru
