// The oru::IObject plumbing of every host object, written once: AddRef and
// Release count in the object's RefCount (which never deletes: the host owns
// its objects), and QueryInterface answers 0 and the id of each of the
// object's interfaces with that interface's pointer and a new reference,
// null and 0x80000001 for any other id, 0x80000046 for a null `out`.
//
//   class Allocator final : public HostObject<oru::IAllocator> { ... };
//
// An object may stop answering one of its interfaces (Answers) or count
// every call made on it (Touched).
#pragma once

#include <utility>

#include "heurap_host/ref_count.h"
#include "oru/interfaces/iobject.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {

template <class First, class... Others>
class HostObject : public First, public Others... {
public:
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    int AddRef() override {
        Touched();
        return m_references.Add();
    }
    int Release() override {
        Touched();
        return m_references.Drop();
    }
    int QueryInterface(unsigned iid, void** out) override {
        Touched();
        if (out == nullptr) return oru::result::InvalidArgument;
        void* const answer = iid == oru::IObject::IID ? static_cast<First*>(this) : Find<First, Others...>(iid);
        if (answer == nullptr || !Answers(iid)) {
            *out = nullptr;
            return oru::result::NoInterface;
        }
        *out = answer;
        m_references.Add();
        return oru::result::Ok;
    }

    // References the module holds on this object (through any interface).
    int References() const { return m_references.Get(); }
    // Called after each AddRef and Release with the references then held; an
    // empty function removes it. Set it while no module call is running.
    void SetReferenceObserver(ObjectObserver observer) { m_references.SetObserver(std::move(observer)); }

protected:
    // `name` names the object when a module releases more than it obtained.
    explicit HostObject(const char* name) noexcept : m_references(name) {}
    ~HostObject() = default;

    // Whether the object answers `iid` (one of its interfaces) now.
    virtual bool Answers(unsigned iid) const {
        (void)iid;
        return true;
    }
    // Called first in each of the three operations.
    virtual void Touched() {}

    RefCount m_references;

private:
    template <class I, class... Rest>
    void* Find(unsigned iid) {
        if (iid == I::IID) return static_cast<I*>(this);
        if constexpr (sizeof...(Rest) != 0) {
            return Find<Rest...>(iid);
        } else {
            return nullptr;
        }
    }
};

}  // namespace host
}  // namespace heurap
