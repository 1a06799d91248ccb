// oru::Object<T, F>: makes a class T with one interface into a counted object.
//
// T derives from its interface (declared as `using primary_interface = I;`)
// and leaves AddRef, Release and QueryInterface to Object, which adds the
// reference count (after all of T's fields) and counts the object in the
// module's live-object count from before T is built until after T is
// destroyed. The policy F says how the object is made and unmade:
//
// - oru::SimpleObjectFactory: made by module code on the global heap,
//       new oru::Object<T, oru::SimpleObjectFactory>(args...)
//   (args go to T's constructor; the count starts at 1, the creator's
//   reference); at count 0: T is destroyed, the live count lowered, the
//   memory deleted.
// - oru::LocatorObjectFactory: made by oru::GenericObjectFactory in memory
//   from the host allocator. T provides a constructor taking
//   oru::IServiceLocator*, `int FinalConstruct()`, `void FinalRelease()`, and
//   a strategy with an allocator (m_pAllocator), through which the object
//   frees itself. At count 0: FinalRelease, T destroyed, the live count
//   lowered, the memory freed through the strategy's allocator, which is kept
//   referenced until then.
//
// QueryInterface answers 0 and I::IID with T's interface pointer (adding a
// reference); any other id stores null in *out and returns 0x80000001.
#pragma once

#include <utility>

#include "oru/detail/allocate_raw.h"
#include "oru/interfaces/iallocator.h"
#include "oru/object/interface_lookup.h"
#include "oru/object/mpl_list.h"
#include "oru/object/object_module.h"
#include "oru/object/objptr.h"
#include "oru/object/ref_count.h"
#include "oru/result_codes.h"

namespace oru {

// Policy of objects made with new on the global heap.
struct SimpleObjectFactory {
    template <class ObjectT>
    static void Destroy(ObjectT* object) noexcept {
        delete object;
    }
};

// Policy of objects made by oru::GenericObjectFactory from the host allocator.
struct LocatorObjectFactory {
    template <class ObjectT>
    static void Destroy(ObjectT* object) noexcept {
        Unmake(object, object->m_pAllocator);
    }

    // Destroy, with the memory returned through `allocator` (which gave it):
    // for an object whose strategy holds no allocator, a host that answered
    // the object's own lookup with success and no pointer.
    template <class ObjectT>
    static void Unmake(ObjectT* object, IAllocator* allocator) noexcept {
        // The object's own reference goes with its strategy, and the memory
        // must be returned after that: keep one of our own until then.
        objptr_t<IAllocator> kept(allocator);
        object->FinalRelease();
        object->~ObjectT();
        detail::deallocate_raw(kept.get(), object);
    }
};

template <class T, class F>
class Object final : private ObjectModuleAutoLockTyped<T>, public T {
public:
    using Interface = typename T::primary_interface;

    // Builds T from `args`; the reference count starts at 1. Whatever T's
    // constructor throws passes through, with the live count as it was.
    template <class... Args>
    explicit Object(Args&&... args) : ObjectModuleAutoLockTyped<T>(), T(std::forward<Args>(args)...), m_refs(1) {}

    // Returns the new count.
    int AddRef() noexcept override { return m_refs.Increment(); }

    // Returns the new count; at 0 the object is gone (see F above).
    int Release() noexcept override {
        const int count = m_refs.Decrement();
        if (__builtin_expect(count == 0, 0)) return DestroyAtZero();
        return count;
    }

    // 0 and a new reference in *out for ids 0 and I::IID; 0x80000001 and
    // null in *out for any other id; 0x80000046 for a null `out`, which is
    // left alone.
    int QueryInterface(unsigned iid, void** out) noexcept override {
        if (!out) return result::InvalidArgument;
        *out = detail::LookupInterface(this, iid, mpl_v2::mpl_list<Interface>());
        if (!*out) return result::NoInterface;
        AddRef();
        return result::Ok;
    }

    // The count now; for tests and diagnostics only.
    int RefCountForTesting() const noexcept { return m_refs.Get(); }

private:
    friend F;
    // Only Release destroys the object.
    ~Object() = default;

    // The last Release's destruction, out of line: the common decrement then
    // needs no stack frame and no saved register. Returns the count, 0.
    __attribute__((noinline, cold)) int DestroyAtZero() noexcept {
        F::Destroy(this);
        return 0;
    }

    detail::RefCount m_refs;
};

}  // namespace oru
