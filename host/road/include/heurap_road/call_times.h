// The time of the module's calls over a run, by call: how many calls of each
// kind ("AppendHtml") and their median time, over the repetitions and
// threads. The times are kept as running statistics (counts in fixed
// buckets), so the memory stays the same however long the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace heurap {
namespace host {

// The median time of one kind of module call.
struct CallTime {
    std::string call;
    std::size_t samples = 0;
    double median_us = 0;
};

class CallTimes {
public:
    // Buckets per doubling of the time: the median is found to within 1/32
    // of its value (the bucket's geometric middle).
    static constexpr int kBucketsPerDoubling = 16;
    // From 1/1024 microsecond (below: the first bucket) to 2^30 microseconds
    // (above: the last).
    static constexpr int kBuckets = 40 * kBucketsPerDoubling;

    void Add(const std::string& call, double microseconds);
    void Merge(const CallTimes& other);
    // By call, in the order the calls were first seen.
    std::vector<CallTime> Medians() const;

private:
    struct Call {
        std::string name;
        std::size_t samples = 0;
        std::vector<std::uint64_t> buckets = std::vector<std::uint64_t>(kBuckets);
    };
    Call& Find(const std::string& name);

    std::vector<Call> m_calls;
};

}  // namespace host
}  // namespace heurap
