// Sets the LC_CTYPE category of the process locale for one scope and restores
// the previous one afterwards.
#pragma once

#include <clocale>
#include <string>

#include <gtest/gtest.h>

namespace oru_test {

class ScopedCtype {
public:
    explicit ScopedCtype(const char* name) : m_previous(std::setlocale(LC_CTYPE, nullptr)) {
        if (!std::setlocale(LC_CTYPE, name)) ADD_FAILURE() << "locale " << name << " is not available";
    }
    ~ScopedCtype() { std::setlocale(LC_CTYPE, m_previous.c_str()); }
    ScopedCtype(const ScopedCtype&) = delete;
    ScopedCtype& operator=(const ScopedCtype&) = delete;

private:
    std::string m_previous;
};

}  // namespace oru_test
