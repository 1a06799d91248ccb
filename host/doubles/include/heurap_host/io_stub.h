// A stand-in for an opaque host data object (oru::IIO). A module must never
// call it nor keep a reference on it; the stub records every call so a test
// can prove that.
#pragma once

#include <atomic>
#include <cstddef>

#include "heurap_host/ref_count.h"
#include "oru/interfaces/iio.h"

namespace heurap {
namespace host {

class IoStub final : public oru::IIO {
public:
    IoStub() = default;
    IoStub(const IoStub&) = delete;
    IoStub& operator=(const IoStub&) = delete;

    // Each is counted in Calls(). AddRef/Release count references (never
    // delete). QueryInterface answers 0 with this object and a new reference;
    // any other id stores null and returns 0x80000001; a null `out` returns
    // 0x80000046.
    int AddRef() override;
    int Release() override;
    int QueryInterface(unsigned iid, void** out) override;

    // Calls of any operation so far.
    std::size_t Calls() const { return m_calls.load(std::memory_order_acquire); }
    int References() const { return m_references.Get(); }

private:
    RefCount m_references{"heurap::host::IoStub"};
    std::atomic<std::size_t> m_calls{0};
};

}  // namespace host
}  // namespace heurap
