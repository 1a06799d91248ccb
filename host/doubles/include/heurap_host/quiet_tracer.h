// A host tracer for benchmarks: it accepts every message at or below its
// highest level, records nothing and allocates nothing.
//
// Each thread writes into a buffer of its own (kCapacity bytes, thread-local);
// an enlargement within that capacity returns the same buffer, one beyond it is
// refused with 0x80000041 and the buffer left as it was. Levels above the
// highest level are declined (1, null buffer), which gives the "host declines"
// case of a benchmark. It answers ITraceLevelQuery.
#pragma once

#include <atomic>

#include "heurap_host/host_object.h"
#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/itracer.h"

namespace heurap {
namespace host {

class QuietTracer final : public HostObject<oru::ITracer, ITraceLevelQuery> {
public:
    static constexpr unsigned kCapacity = 8192;

    explicit QuietTracer(unsigned max_level = oru::ITracer::Debug) noexcept
        : HostObject("heurap::host::QuietTracer"), m_max_level(max_level) {}

    // oru::IObject: HostObject's, answering 0, oru::ITracer::IID and
    // ITraceLevelQuery::IID.

    // oru::ITracer: see the class comment. TraceMsg returns 0.
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override;
    int TraceMsg(char* buffer, unsigned length) override;

    // ITraceLevelQuery: the reserved operations return 0x80000043;
    // GetTraceLevel stores the highest level.
    int Reserved0() override;
    int Reserved1() override;
    int Reserved2() override;
    int GetTraceLevel(int* level) override;

    void SetMaxLevel(unsigned level) noexcept { m_max_level.store(level, std::memory_order_relaxed); }
    unsigned MaxLevel() const noexcept { return m_max_level.load(std::memory_order_relaxed); }

private:
    std::atomic<unsigned> m_max_level;
};

}  // namespace host
}  // namespace heurap
