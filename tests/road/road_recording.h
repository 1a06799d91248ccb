// A road observer for the tests: keeps every difference and the road's end,
// and counts the accepted lines.
#pragma once

#include <string>
#include <vector>

#include "heurap_host/road_observer.h"

namespace road {

class Recording final : public heurap::host::RoadObserver {
public:
    void Step(const std::string&) override {}
    void Call(const std::string&) override {}
    void Result(const std::string&, int) override {}
    void Trace(const heurap::host::TraceMessage& message) override { lines.push_back(message.text); }
    void Note(const std::string&) override {}
    void Counts(const heurap::host::HostCounts&) override {}
    void Difference(const std::string& reason, bool) override { differences.push_back(reason); }
    void End(const heurap::host::RoadEnd& road_end) override { end = road_end; }

    // "" when there is none.
    std::string FirstDifference() const { return differences.empty() ? std::string() : differences.front(); }

    std::vector<std::string> lines;
    std::vector<std::string> differences;
    heurap::host::RoadEnd end;
};

}  // namespace road
