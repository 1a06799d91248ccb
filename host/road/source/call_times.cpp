// The call times by call as bucket counts, and their medians.
#include "heurap_road/call_times.h"

#include <cmath>

namespace heurap {
namespace host {
namespace {

constexpr double kSmallest = 1.0 / 1024;  // microseconds: the lower edge of bucket 1

int BucketOf(double microseconds) {
    if (!(microseconds > kSmallest)) return 0;
    const double index = std::log2(microseconds / kSmallest) * CallTimes::kBucketsPerDoubling;
    return index >= CallTimes::kBuckets - 1 ? CallTimes::kBuckets - 1 : static_cast<int>(index);
}

// The geometric middle of a bucket.
double MiddleOf(int bucket) { return kSmallest * std::exp2((bucket + 0.5) / CallTimes::kBucketsPerDoubling); }

}  // namespace

CallTimes::Call& CallTimes::Find(const std::string& name) {
    for (Call& call : m_calls) {
        if (call.name == name) return call;
    }
    m_calls.emplace_back();
    m_calls.back().name = name;
    return m_calls.back();
}

void CallTimes::Add(const std::string& call, double microseconds) {
    Call& entry = Find(call);
    ++entry.samples;
    ++entry.buckets[static_cast<std::size_t>(BucketOf(microseconds))];
}

void CallTimes::Merge(const CallTimes& other) {
    for (const Call& call : other.m_calls) {
        Call& entry = Find(call.name);
        entry.samples += call.samples;
        for (std::size_t i = 0; i < entry.buckets.size(); ++i) entry.buckets[i] += call.buckets[i];
    }
}

std::vector<CallTime> CallTimes::Medians() const {
    std::vector<CallTime> out;
    for (const Call& call : m_calls) {
        // The bucket of the sample in the middle (the lower of the two middle ones).
        const std::uint64_t middle = (call.samples + 1) / 2;
        std::uint64_t seen = 0;
        int bucket = 0;
        for (; bucket < kBuckets; ++bucket) {
            seen += call.buckets[static_cast<std::size_t>(bucket)];
            if (seen >= middle) break;
        }
        out.push_back({call.name, call.samples, MiddleOf(bucket)});
    }
    return out;
}

}  // namespace host
}  // namespace heurap
