// A base that forbids copying and assignment: objects of the object model
// hold counted references, and a copy would release them twice.
#pragma once

namespace oru {

class NonCopyable {
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

}  // namespace oru
