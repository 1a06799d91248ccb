// Sets the LC_CTYPE category of the process locale for one scope and restores
// the previous one afterwards.
#pragma once

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace test_support {

class ScopedCtype {
public:
    explicit ScopedCtype(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr)) {
        m_ok = std::setlocale(LC_CTYPE, name) != nullptr;
        if (!m_ok) ADD_FAILURE() << "locale " << name << " is not available";
    }
    ~ScopedCtype() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    ScopedCtype(const ScopedCtype&) = delete;
    ScopedCtype& operator=(const ScopedCtype&) = delete;

    // Whether the locale was set.
    bool ok() const { return m_ok; }

private:
    std::string m_previous;
    bool m_ok = false;
};

}  // namespace test_support
