/*
 * Counts every AddRef, Release and QueryInterface call, refused queries included, apart from the
 * reference count itself, and answers a query only for the IObject id.
 */
#include "heurap_host/io_stub.h"

#include "oru/result_codes.h"

namespace heurap {
namespace host {

int IoStub::AddRef() {
    m_calls.fetch_add(1, std::memory_order_acq_rel);
    return m_references.Add();
}

int IoStub::Release() {
    m_calls.fetch_add(1, std::memory_order_acq_rel);
    return m_references.Drop();
}

int IoStub::QueryInterface(unsigned iid, void** out) {
    m_calls.fetch_add(1, std::memory_order_acq_rel);
    if (out == nullptr) return oru::result::InvalidArgument;
    if (iid == oru::IObject::IID) {
        *out = static_cast<oru::IIO*>(this);
        // Adds the reference directly, not through AddRef, so one query counts as one call.
        m_references.Add();
        return oru::result::Ok;
    }
    *out = nullptr;
    return oru::result::NoInterface;
}

}  // namespace host
}  // namespace heurap
