// A range given by two pointers or iterators, begin then end (exclusive).
#pragma once

namespace oru::types {

template <class Iterator>
struct range_t {
    Iterator first;
    Iterator last;

    Iterator begin() const { return first; }
    Iterator end() const { return last; }
};

}  // namespace oru::types
