// The time of the module's calls over a run, by call: the median of each kind
// of call ("AppendHtml") over the repetitions and threads.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace heurap {
namespace host {

// The median time of one kind of module call.
struct CallTime {
    std::string call;
    std::size_t samples = 0;
    double median_us = 0;
};

// The medians of samples of call times, by call.
class CallTimes {
public:
    void Add(const std::string& call, double microseconds);
    void Merge(const CallTimes& other);
    std::vector<CallTime> Medians() const;

private:
    std::vector<std::pair<std::string, std::vector<double>>> m_samples;
};

}  // namespace host
}  // namespace heurap
