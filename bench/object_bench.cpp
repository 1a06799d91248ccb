// Reference counting of the object model against a bare atomic pair.
//
// Baseline: one std::atomic<int> increment and decrement with the orders the
// object model uses. Measured: AddRef + Release through an interface pointer
// (a virtual call each, as a host makes them) on both object families, and a
// QueryInterface + Release pair for reference.
//
// On a shared machine compare medians of an interleaved run:
//   --benchmark_repetitions=15 --benchmark_enable_random_interleaving=true
//   --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true

#include <atomic>

#include <benchmark/benchmark.h>

#include "heurap_host/host.h"
#include "oru/object/object.h"
#include "oru/object/simple_object_base.h"

namespace {

struct IBenchFirst : oru::IObject {
    static constexpr unsigned IID = 0x0be0c001u;

protected:
    ~IBenchFirst() = default;
};
struct IBenchSecond : oru::IObject {
    static constexpr unsigned IID = 0x0be0c002u;

protected:
    ~IBenchSecond() = default;
};

class Plain : public IBenchFirst {
public:
    using primary_interface = IBenchFirst;
};

class Multi : public oru::SimpleObjectBase<oru::StandardServiceStrategy, IBenchFirst, IBenchSecond> {
public:
    explicit Multi(oru::IServiceLocator* locator)
        : oru::SimpleObjectBase<oru::StandardServiceStrategy, IBenchFirst, IBenchSecond>(locator) {}
};

void BM_BareAtomicPair(benchmark::State& state) {
    std::atomic<int> count{1};
    for (auto _ : state) {
        count.fetch_add(1, std::memory_order_relaxed);
        count.fetch_sub(1, std::memory_order_acq_rel);
    }
    benchmark::DoNotOptimize(count.load());
}
BENCHMARK(BM_BareAtomicPair);

void AddRefRelease(benchmark::State& state, oru::IObject* object) {
    benchmark::DoNotOptimize(object);  // keep the calls virtual, as through a host
    for (auto _ : state) {
        object->AddRef();
        object->Release();
    }
}

void BM_AddRefRelease_Object(benchmark::State& state) {
    auto* object = new oru::Object<Plain, oru::SimpleObjectFactory>();
    AddRefRelease(state, static_cast<IBenchFirst*>(object));
    object->Release();
}
BENCHMARK(BM_AddRefRelease_Object);

void BM_AddRefRelease_SimpleObjectBase(benchmark::State& state) {
    heurap::host::Host host;
    auto* object = new Multi(&host.locator);
    object->AddRef();
    AddRefRelease(state, static_cast<IBenchFirst*>(object));
    object->Release();
}
BENCHMARK(BM_AddRefRelease_SimpleObjectBase);

void BM_AddRefRelease_SimpleObjectBaseSecondary(benchmark::State& state) {
    heurap::host::Host host;
    auto* object = new Multi(&host.locator);
    object->AddRef();
    // Through the secondary sub-object: each call goes through the compiler's
    // this-adjusting thunk first.
    AddRefRelease(state, static_cast<IBenchSecond*>(object));
    object->Release();
}
BENCHMARK(BM_AddRefRelease_SimpleObjectBaseSecondary);

void BM_QueryInterfaceRelease_SimpleObjectBase(benchmark::State& state) {
    heurap::host::Host host;
    auto* object = new Multi(&host.locator);
    object->AddRef();
    oru::IObject* first = static_cast<IBenchFirst*>(object);
    benchmark::DoNotOptimize(first);
    for (auto _ : state) {
        void* out = nullptr;
        first->QueryInterface(IBenchSecond::IID, &out);
        static_cast<IBenchSecond*>(out)->Release();
    }
    object->Release();
}
BENCHMARK(BM_QueryInterfaceRelease_SimpleObjectBase);

}  // namespace
