// A small module of the framework with a class of its own, for
// heurap-host --inspect: class 0x5ca1ab1e, whose factory creates a greeter
// answering IGreeter (its primary interface, 0x6a11e7e1) and ICounter
// (0x6a11e7e2), made in the host's allocator and holding the host's locator,
// as the framework's objects do. Built as it is (HEURAP_INSPECT_FAULT=none)
// it keeps every rule; each other build breaks exactly the one rule its
// fault names.
#include <atomic>
#include <new>

#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/module_exports.h"

namespace {

enum class Fault {
    none,
    exported_helper,   // a helper function of default visibility is exported beside the entries
    executable_stack,  // linked asking for an executable stack (the build adds the option)
    primary_pointer,   // QueryInterface(0) answers a pointer to another object
    asymmetric,        // ICounter does not answer IGreeter, which answers ICounter
    out_left_set,      // a refused query leaves the object's pointer in the out-parameter
    count_old_value,   // AddRef returns the count before the increment
    not_freed,         // Release reaching zero leaves the object alive
    can_unload_early,  // oruCanUnloadModule answers 0 while objects live
    crashes,           // QueryInterface for the host allocator's id writes through a null pointer
    text_relocations,  // compiled without -fPIC (i386 only; the build adds the options)
};
constexpr Fault kFault = Fault::HEURAP_INSPECT_FAULT;

constexpr unsigned kClassId = 0x5ca1ab1eu;
constexpr int kNoError = 0;
constexpr int kNoInterface = static_cast<int>(0x80000001u);
constexpr int kOutOfMemory = static_cast<int>(0x80000041u);
constexpr int kNotImplemented = static_cast<int>(0x80000043u);
constexpr int kInvalidArgument = static_cast<int>(0x80000046u);

struct IGreeter : oru::IObject {
    static constexpr unsigned IID = 0x6a11e7e1u;
    virtual int Greet(int* value) = 0;

protected:
    ~IGreeter() = default;
};

struct ICounter : oru::IObject {
    static constexpr unsigned IID = 0x6a11e7e2u;
    virtual int Count(int* value) = 0;

protected:
    ~ICounter() = default;
};

// The module's objects alive.
std::atomic<int> g_live{0};

// Another object, which primary_pointer hands out for id 0: it counts
// references and answers only 0.
class Stray final : public oru::IObject {
public:
    int AddRef() override { return ++m_count; }
    int Release() override { return --m_count; }
    int QueryInterface(unsigned iid, void** out) override {
        if (out == nullptr) return kInvalidArgument;
        if (iid != 0) return kNoInterface;
        *out = static_cast<oru::IObject*>(this);
        AddRef();
        return kNoError;
    }

private:
    std::atomic<int> m_count{0};
};
Stray g_stray;

// A plain write through a null pointer: the sanitizers are told to let it
// fault, so that the tool sees the crash a host would.
__attribute__((no_sanitize("address", "thread", "undefined"))) void Crash() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

// Each interface's QueryInterface names the interface it was called through,
// so that one of them can answer differently (asymmetric).
class GreeterFace : public IGreeter {
public:
    int QueryInterface(unsigned iid, void** out) final { return Query(iid, out, IGreeter::IID); }
    virtual int Query(unsigned iid, void** out, unsigned through) = 0;

protected:
    ~GreeterFace() = default;
};

class CounterFace : public ICounter {
public:
    int QueryInterface(unsigned iid, void** out) final { return Query(iid, out, ICounter::IID); }
    virtual int Query(unsigned iid, void** out, unsigned through) = 0;

protected:
    ~CounterFace() = default;
};

class Greeter final : public GreeterFace, public CounterFace {
public:
    // A new greeter with no reference, in the memory of `locator`'s allocator.
    static int Create(oru::IServiceLocator* locator, Greeter** greeter) {
        void* allocator = nullptr;
        const int found = locator->GetInterface(oru::IAllocator::IID, 0, &allocator);
        if (found < 0) return found;
        oru::IAllocator* heap = static_cast<oru::IAllocator*>(allocator);
        void* block = heap->Allocate(sizeof(Greeter));
        if (block == nullptr) {
            heap->Release();
            return kOutOfMemory;
        }
        *greeter = new (block) Greeter(heap, locator);
        return kNoError;
    }

    int AddRef() override {
        const int count = ++m_count;
        return kFault == Fault::count_old_value ? count - 1 : count;
    }
    int Release() override {
        const int count = --m_count;
        if (count == 0 && kFault != Fault::not_freed) Destroy();
        return count;
    }
    int Query(unsigned iid, void** out, unsigned through) override {
        if (out == nullptr) return kInvalidArgument;
        if (kFault == Fault::crashes && iid == oru::IAllocator::IID) Crash();
        oru::IObject* found = nullptr;
        if (iid == 0) {
            if (kFault == Fault::primary_pointer) return g_stray.QueryInterface(0, out);
            found = static_cast<IGreeter*>(this);
        } else if (iid == IGreeter::IID && !(kFault == Fault::asymmetric && through == ICounter::IID)) {
            found = static_cast<IGreeter*>(this);
        } else if (iid == ICounter::IID) {
            found = static_cast<ICounter*>(this);
        }
        if (found == nullptr) {
            // The caller's value stays, as in the framework's object family
            // with several interfaces.
            if (kFault == Fault::out_left_set) *out = static_cast<IGreeter*>(this);
            return kNoInterface;
        }
        found->AddRef();
        *out = found;
        return kNoError;
    }
    int Greet(int* value) override {
        if (value != nullptr) *value = 1;
        return kNoError;
    }
    int Count(int* value) override {
        if (value != nullptr) *value = m_count;
        return kNoError;
    }

private:
    Greeter(oru::IAllocator* allocator, oru::IServiceLocator* locator) : m_allocator(allocator), m_locator(locator) {
        m_locator->AddRef();
        ++g_live;
    }
    ~Greeter() = default;

    // The allocator outlives every use of it: kept until the block is back.
    void Destroy() {
        oru::IAllocator* allocator = m_allocator;
        oru::IServiceLocator* locator = m_locator;
        this->~Greeter();
        --g_live;
        locator->Release();
        allocator->Free(this);
        allocator->Release();
    }

    std::atomic<int> m_count{0};
    oru::IAllocator* m_allocator;
    oru::IServiceLocator* m_locator;
};

// The factory object: on the global heap, holding nothing but its count.
class Factory final : public oru::IObjectFactory {
public:
    Factory() { ++g_live; }

    int AddRef() override { return ++m_count; }
    int Release() override {
        const int count = --m_count;
        if (count == 0) delete this;
        return count;
    }
    int QueryInterface(unsigned iid, void** out) override {
        if (out == nullptr) return kInvalidArgument;
        if (iid != 0 && iid != oru::IObjectFactory::IID) {
            // The null answer of the framework's family with one interface.
            *out = nullptr;
            return kNoInterface;
        }
        AddRef();
        *out = static_cast<oru::IObjectFactory*>(this);
        return kNoError;
    }
    int CreateInstance(oru::IServiceLocator* locator, unsigned iid, void** out) override {
        if (out == nullptr || locator == nullptr) return kInvalidArgument;
        Greeter* greeter = nullptr;
        const int created = Greeter::Create(locator, &greeter);
        if (created < 0) return created;
        static_cast<IGreeter*>(greeter)->AddRef();
        *out = nullptr;
        const int answer = static_cast<IGreeter*>(greeter)->QueryInterface(iid, out);
        if (answer < 0) *out = nullptr;
        static_cast<IGreeter*>(greeter)->Release();
        return answer;
    }

private:
    ~Factory() { --g_live; }

    std::atomic<int> m_count{1};
};

}  // namespace

extern "C" __attribute__((visibility("default"))) int oruGetObjectFactory(oru::IServiceLocator*, unsigned class_id,
                                                                          oru::IObjectFactory** factory) {
    if (factory == nullptr) return kInvalidArgument;
    if (class_id != kClassId) {
        *factory = nullptr;
        return kNotImplemented;
    }
    *factory = new (std::nothrow) Factory;
    return *factory != nullptr ? kNoError : kOutOfMemory;
}

extern "C" __attribute__((visibility("default"))) int oruCanUnloadModule() {
    if (kFault == Fault::can_unload_early) return 0;
    return g_live.load() == 0 ? 0 : 1;
}

#if HEURAP_INSPECT_EXPORTS_HELPER
// The helper exported_helper leaves visible: any symbol a module exports
// besides the entries can clash with the host's.
extern "C" __attribute__((visibility("default"))) int rule_module_helper() { return kClassId != 0; }
#endif
