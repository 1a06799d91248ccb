// oru::SimpleObjectBase<S, I1, ..., In>: the base of a module class that
// answers several interfaces and is made directly by module code with new.
//
//   class FakeHttpSession : public oru::SimpleObjectBase<oru::StandardServiceStrategy, IHttpSession>,
//                           private oru::NonCopyable { ... };
//   FakeHttpSession* session = new FakeHttpSession(locator, ...);  // count 0
//   session->AddRef();                                             // the creator's reference
//
// The base holds one interface sub-object per listed interface (I1 is the
// primary one), the strategy S built from the locator given to the
// constructor, and one reference count shared by all interfaces: AddRef,
// Release and QueryInterface act on the whole object through whichever
// sub-object they are called. The count starts at 0; at 0 after a Release the
// virtual destructor runs (the class's own fields, then the live-object count
// is lowered, then the strategy is released) and the memory is deleted.
//
// QueryInterface answers 0 with I1 and the id of every listed interface with
// that interface's sub-object (adding a reference); any other id returns
// 0x80000001 and leaves *out as it was.
#pragma once

#include "oru/interfaces/iservice_locator.h"
#include "oru/object/interface_lookup.h"
#include "oru/object/mpl_list.h"
#include "oru/object/object_module.h"
#include "oru/object/ref_count.h"
#include "oru/object/service_strategy.h"
#include "oru/result_codes.h"

namespace oru {
namespace detail {

// One listed interface as a base of the chain.
template <class I>
struct IFaceWrapper : I {
protected:
    ~IFaceWrapper() = default;
};

// The end of the interface chain.
struct SimpleObjectBaseRoot {};

// Chains one wrapped interface to the rest of the list.
template <class W, class Rest>
struct SimpleObjectBaseInterfaceImpl : W, Rest {
protected:
    ~SimpleObjectBaseInterfaceImpl() = default;
};

template <class... Interfaces>
struct SimpleObjectBaseChain {
    using type = SimpleObjectBaseRoot;
};

template <class First, class... Rest>
struct SimpleObjectBaseChain<First, Rest...> {
    using type = SimpleObjectBaseInterfaceImpl<IFaceWrapper<First>, typename SimpleObjectBaseChain<Rest...>::type>;
};

// One interface sub-object per listed interface, in list order.
template <class List>
struct ObjectBaseInterfaces;

template <class... Interfaces>
struct ObjectBaseInterfaces<mpl_v2::mpl_list<Interfaces...>> : SimpleObjectBaseChain<Interfaces...>::type {
protected:
    ~ObjectBaseInterfaces() = default;
};

// Marks the classes built on ObjectBaseImpl.
struct ObjectBaseTag {};

template <class S, class List>
class ObjectBaseImpl;

template <class S, class... Interfaces>
class ObjectBaseImpl<S, mpl_v2::mpl_list<Interfaces...>>
    : public ObjectBaseInterfaces<mpl_v2::mpl_list<Interfaces...>>,
      public ObjectRootEx<S>,
      public ObjectBaseTag,
      private ObjectModuleAutoLockTyped<mpl_v2::mpl_list<Interfaces...>> {
public:
    // Builds the strategy from `locator` (whatever it throws passes through,
    // with the live count as it was), then raises the live count; the
    // reference count starts at 0.
    explicit ObjectBaseImpl(IServiceLocator* locator) : ObjectRootEx<S>(locator), m_refs(0) {}

    // Returns the new count.
    int AddRef() noexcept override { return m_refs.Increment(); }

    // Returns the new count; at 0 the object is deleted.
    int Release() noexcept override {
        const int count = m_refs.Decrement();
        if (__builtin_expect(count == 0, 0)) return DeleteAtZero();
        return count;
    }

    // 0 and a new reference in *out for id 0 and every listed id; 0x80000001
    // for any other id, *out untouched; 0x80000046 for a null `out`.
    int QueryInterface(unsigned iid, void** out) noexcept override {
        if (!out) return result::InvalidArgument;
        void* const found = LookupInterface(this, iid, mpl_v2::mpl_list<Interfaces...>());
        if (!found) return result::NoInterface;
        *out = found;
        AddRef();
        return result::Ok;
    }

    // The count now; for tests and diagnostics only.
    int RefCountForTesting() const noexcept { return m_refs.Get(); }

protected:
    // Only Release destroys the object.
    virtual ~ObjectBaseImpl() = default;

private:
    // The last Release's deletion, out of line: the common decrement then
    // needs no stack frame and no saved register. Returns the count, 0.
    __attribute__((noinline, cold)) int DeleteAtZero() noexcept {
        delete this;
        return 0;
    }

    RefCount m_refs;
};

}  // namespace detail

template <class S, class... Interfaces>
class SimpleObjectBase : public detail::ObjectBaseImpl<S, mpl_v2::mpl_list<Interfaces...>> {
public:
    explicit SimpleObjectBase(IServiceLocator* locator)
        : detail::ObjectBaseImpl<S, mpl_v2::mpl_list<Interfaces...>>(locator) {}

protected:
    ~SimpleObjectBase() override = default;
};

}  // namespace oru
