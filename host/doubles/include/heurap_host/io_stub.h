// A stand-in for an opaque host data object (oru::IIO). A module must never
// call it nor keep a reference on it; the stub records every call so a test
// can prove that.
#pragma once

#include <atomic>
#include <cstddef>

#include "heurap_host/host_object.h"
#include "oru/interfaces/iio.h"

namespace heurap {
namespace host {

class IoStub final : public HostObject<oru::IIO> {
public:
    IoStub() : HostObject("heurap::host::IoStub") {}

    // oru::IObject: HostObject's, answering 0 alone; each call is counted
    // in Calls().

    // Calls of any operation so far.
    std::size_t Calls() const { return m_calls.load(std::memory_order_acquire); }

private:
    bool Answers(unsigned iid) const override { return iid == oru::IObject::IID; }
    void Touched() override { m_calls.fetch_add(1, std::memory_order_acq_rel); }

    std::atomic<std::size_t> m_calls{0};
};

}  // namespace host
}  // namespace heurap
