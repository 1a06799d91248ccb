// The call times by call, and their medians.
#include "heurap_road/call_times.h"

#include <algorithm>

namespace heurap {
namespace host {

void CallTimes::Add(const std::string& call, double microseconds) {
    for (auto& entry : m_samples) {
        if (entry.first == call) {
            entry.second.push_back(microseconds);
            return;
        }
    }
    m_samples.push_back({call, {microseconds}});
}

void CallTimes::Merge(const CallTimes& other) {
    for (const auto& entry : other.m_samples) {
        for (const double sample : entry.second) Add(entry.first, sample);
    }
}

std::vector<CallTime> CallTimes::Medians() const {
    std::vector<CallTime> out;
    for (const auto& entry : m_samples) {
        std::vector<double> values = entry.second;
        std::sort(values.begin(), values.end());
        const std::size_t n = values.size();
        out.push_back({entry.first, n, n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2});
    }
    return out;
}

}  // namespace host
}  // namespace heurap
