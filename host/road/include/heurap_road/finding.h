// What one comparison of the road found, as data: what the module did and
// what it must do, kept apart for the reports that show the two (got and
// expected) and joined into the one-line reason the text report prints,
// "<got>, expected <expected>". A misbehaviour that has no value to compare
// with (a line that should not be there, a protocol fault) has only `got`.
#pragma once

#include <string>
#include <utility>

namespace heurap {
namespace host {

struct Finding {
    Finding() = default;
    // A value that differs from the one the module must give.
    Finding(std::string found, std::string must_be) : got(std::move(found)), expected(std::move(must_be)) {}
    // A misbehaviour with nothing of its kind expected.
    Finding(std::string found) : got(std::move(found)) {}  // NOLINT: a reason reads as a finding
    Finding(const char* found) : got(found) {}             // NOLINT: likewise for a literal

    std::string got;       // "AddUrl: line [800] \"x\""
    std::string expected;  // "[800] \"y\"", or "" when nothing of the kind was expected

    bool empty() const { return got.empty(); }
    // The reason as one line: got, then ", expected " and expected when there is one.
    std::string Text() const { return expected.empty() ? got : got + ", expected " + expected; }
    // What the reports show as expected: "nothing of the kind" when nothing was.
    std::string Expected() const { return expected.empty() ? "nothing of the kind" : expected; }
    // The same finding with `prefix` (the call, the place) in front of what was got.
    Finding Within(const std::string& prefix) const { return {prefix + got, expected}; }
};

}  // namespace host
}  // namespace heurap
