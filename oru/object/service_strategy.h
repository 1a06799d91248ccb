// Service strategies: the host services an object keeps from its creator.
//
// A strategy is built from one oru::IServiceLocator* and has no operations
// besides its constructor and destructor; its owner reads the pointers
// directly (this->m_pAllocator, this->m_pTracer, this->m_pServiceLocator).
// Each pointer holds one reference, released when the strategy is destroyed
// (strategies cannot be copied);
// a locator that answers a lookup with success and no pointer leaves that
// pointer null.
//
// Every object of the module except the factory object uses
// oru::StandardServiceStrategy: allocator, tracer, service locator, in this
// order. A child object inherits its creator's services by building its own
// strategy from the creator's m_pServiceLocator.
#pragma once

#include "oru/interfaces/iallocator.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/interfaces/itracer.h"
#include "oru/rtl/error_handling/objclient.h"

namespace oru {

// Keeps nothing; the factory object's strategy, and the end of a composite.
struct NoServiceStrategy {
    NoServiceStrategy() = default;
    explicit NoServiceStrategy(IServiceLocator*) noexcept {}
};

// Keeps the locator's allocator. Throws oru::GetInterfaceException (id
// 0x9cca5603) when the lookup fails.
class AllocatorProvider {
public:
    explicit AllocatorProvider(IServiceLocator* locator)
        : m_pAllocator(GetInterface<IAllocator>(locator, 0).detach()) {}
    AllocatorProvider(const AllocatorProvider&) = delete;
    AllocatorProvider& operator=(const AllocatorProvider&) = delete;
    ~AllocatorProvider() {
        if (m_pAllocator) m_pAllocator->Release();
    }

    IAllocator* m_pAllocator;
};

// Keeps the locator's tracer. Throws oru::GetInterfaceException (id
// 0x6ef3329b) when the lookup fails.
class TracerProvider {
public:
    explicit TracerProvider(IServiceLocator* locator) : m_pTracer(GetInterface<ITracer>(locator, 0).detach()) {}
    TracerProvider(const TracerProvider&) = delete;
    TracerProvider& operator=(const TracerProvider&) = delete;
    ~TracerProvider() {
        if (m_pTracer) m_pTracer->Release();
    }

    ITracer* m_pTracer;
};

// Keeps the locator itself.
class ServiceLocatorProvider {
public:
    explicit ServiceLocatorProvider(IServiceLocator* locator) noexcept : m_pServiceLocator(locator) {
        if (m_pServiceLocator) m_pServiceLocator->AddRef();
    }
    ServiceLocatorProvider(const ServiceLocatorProvider&) = delete;
    ServiceLocatorProvider& operator=(const ServiceLocatorProvider&) = delete;
    ~ServiceLocatorProvider() {
        if (m_pServiceLocator) m_pServiceLocator->Release();
    }

    IServiceLocator* m_pServiceLocator;
};

// Makes a provider a strategy part.
template <class Provider>
struct ServiceStrategyAdapter : Provider {
    explicit ServiceStrategyAdapter(IServiceLocator* locator) : Provider(locator) {}
};

// Two strategy parts, A's fields before B's; a part that is
// NoServiceStrategy is left out. Built A first, then B; destroyed in the
// reverse order, so an exception from B releases what A holds.
template <class A, class B>
struct CompositeServiceStrategy : A, B {
    explicit CompositeServiceStrategy(IServiceLocator* locator) : A(locator), B(locator) {}
};

template <class A>
struct CompositeServiceStrategy<A, NoServiceStrategy> : A {
    explicit CompositeServiceStrategy(IServiceLocator* locator) : A(locator) {}
};

template <class B>
struct CompositeServiceStrategy<NoServiceStrategy, B> : B {
    explicit CompositeServiceStrategy(IServiceLocator* locator) : B(locator) {}
};

template <>
struct CompositeServiceStrategy<NoServiceStrategy, NoServiceStrategy> : NoServiceStrategy {
    CompositeServiceStrategy() = default;
    explicit CompositeServiceStrategy(IServiceLocator*) noexcept {}
};

// Up to five strategy parts, in order.
template <class S1, class S2 = NoServiceStrategy, class S3 = NoServiceStrategy, class S4 = NoServiceStrategy,
          class S5 = NoServiceStrategy>
struct CompositeServiceStrategyHelper
    : CompositeServiceStrategy<
          S1, CompositeServiceStrategy<
                  S2, CompositeServiceStrategy<
                          S3, CompositeServiceStrategy<S4, CompositeServiceStrategy<S5, NoServiceStrategy>>>>> {
    using Base = CompositeServiceStrategy<
        S1, CompositeServiceStrategy<
                S2, CompositeServiceStrategy<
                        S3, CompositeServiceStrategy<S4, CompositeServiceStrategy<S5, NoServiceStrategy>>>>>;
    explicit CompositeServiceStrategyHelper(IServiceLocator* locator) : Base(locator) {}
};

// The strategy of every module object but the factory object: allocator,
// tracer, service locator.
using StandardServiceStrategy =
    CompositeServiceStrategyHelper<ServiceStrategyAdapter<AllocatorProvider>, ServiceStrategyAdapter<TracerProvider>,
                                   ServiceStrategyAdapter<ServiceLocatorProvider>, NoServiceStrategy,
                                   NoServiceStrategy>;

// The base through which an object carries its strategy S.
template <class S>
class ObjectRootEx : public S {
public:
    explicit ObjectRootEx(IServiceLocator* locator) : S(locator) {}

protected:
    ~ObjectRootEx() = default;
};

template <>
class ObjectRootEx<NoServiceStrategy> : public NoServiceStrategy {
public:
    ObjectRootEx() = default;
    explicit ObjectRootEx(IServiceLocator*) noexcept {}

protected:
    ~ObjectRootEx() = default;
};

}  // namespace oru
