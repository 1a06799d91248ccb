// Many threads counting references on shared objects and making and
// unmaking factory objects and the objects they create: counts stay exact
// (run under ThreadSanitizer in CI) and the live count returns to 0.

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "oru/interfaces/module_exports.h"
#include "oru/object/factory_object.h"
#include "oru/object/object.h"
#include "oru/object/simple_object_base.h"
#include "oru/result_codes.h"
#include "tests/support/live_objects.h"

namespace {

namespace result = oru::result;

struct ILeft : oru::IObject {
    static constexpr unsigned IID = 0x1ef71ef7u;

protected:
    // Protected and not virtual: nobody can delete an object through this interface, so its life
    // ends only through Release.
    ~ILeft() = default;
};
struct IRight : oru::IObject {
    static constexpr unsigned IID = 0x416a7416u;

protected:
    ~IRight() = default;
};

// The test expects 0 and then exactly 1, so any other Pair destroyed in the same process would
// upset its checks.
std::atomic<int> g_pairs_destroyed{0};

class Pair : public oru::SimpleObjectBase<oru::StandardServiceStrategy, ILeft, IRight> {
public:
    explicit Pair(oru::IServiceLocator* locator)
        : oru::SimpleObjectBase<oru::StandardServiceStrategy, ILeft, IRight>(locator) {}

private:
    // Private, so a Pair can be neither put on the stack nor deleted from outside; the count shows
    // when the last Release destroyed it.
    ~Pair() override { g_pairs_destroyed.fetch_add(1); }
};

class Single : public ILeft, public oru::ObjectRootEx<oru::StandardServiceStrategy> {
public:
    using primary_interface = ILeft;
    explicit Single(oru::IServiceLocator* locator) : oru::ObjectRootEx<oru::StandardServiceStrategy>(locator) {}
    int FinalConstruct() { return 0; }
    void FinalRelease() {}
};

// Queries `iid` on `object` and releases the answer; returns whether it came.
bool QueryAndRelease(oru::IObject* object, unsigned iid) {
    void* out = nullptr;
    if (object->QueryInterface(iid, &out) != result::Ok) return false;
    // A successful query hands over a reference, and dropping it here leaves the object's count as
    // it was.
    static_cast<oru::IObject*>(out)->Release();
    return true;
}

TEST(ObjectConcurrency, SharedCountsAndFactoriesStayExactAcrossThreads) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 300;
    heurap::host::Host host;
    const auto host_before = host.Counts();

    Pair* pair = new Pair(&host.locator);
    // A new Pair starts at count 0, so the test takes its own reference, which keeps the object
    // alive while the threads raise and lower the count.
    pair->AddRef();
    oru::IObjectFactory* single_factory = nullptr;
    ASSERT_EQ(oru::detail::CreateFactoryObject<Single>(&host.locator, &single_factory), result::Ok);
    void* single_out = nullptr;
    ASSERT_EQ(single_factory->CreateInstance(&host.locator, ILeft::IID, &single_out), result::Ok);
    ILeft* single = static_cast<ILeft*>(single_out);

    // The threads only add to this counter, and the test checks it once after the join.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is copied because the loop changes it while threads run; the rest is captured by
        // reference and must outlive them, which the join ensures.
        threads.emplace_back([&, t] {
            // The two interfaces are separate sub-objects at different addresses, and both must
            // work on one shared count.
            ILeft* left = pair;
            IRight* right = pair;
            for (int i = 0; i < kRounds; ++i) {
                // A reference taken through one sub-object, dropped through another.
                left->AddRef();
                // Identifier 0 asks for IObject. Each query is made through the other side or the
                // base, and none changes the count in the end.
                if (!QueryAndRelease(right, ILeft::IID) || !QueryAndRelease(left, 0)) failures.fetch_add(1);
                right->Release();
                single->AddRef();
                if (!QueryAndRelease(single, ILeft::IID)) failures.fetch_add(1);
                single->Release();

                // Factory objects made and unmade here, and shared ones used here.
                if (i % 10 == t % 10) {
                    oru::IObjectFactory* factory = nullptr;
                    if (oruGetObjectFactory(&host.locator, AntiPhishingFactoryClassId, &factory) != result::Ok) {
                        failures.fetch_add(1);
                        // Skips the rest of the round, including the use of the shared factory
                        // below.
                        continue;
                    }
                    void* created = nullptr;
                    if (factory->CreateInstance(&host.locator, IAntiPhishingServiceFactory::IID, &created) ==
                        result::Ok)
                        static_cast<oru::IObject*>(created)->Release();
                    else
                        failures.fetch_add(1);
                    factory->Release();
                }
                void* made = nullptr;
                if (single_factory->CreateInstance(&host.locator, ILeft::IID, &made) == result::Ok)
                    static_cast<ILeft*>(made)->Release();
                else
                    failures.fetch_add(1);
            }
        });
    }
    // All threads must be done before the exact counts below mean anything.
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(failures.load(), 0);
    // Only the test's own reference is left. A lost increment or decrement would show here as
    // another number.
    EXPECT_EQ(pair->RefCountForTesting(), 1);
    EXPECT_EQ(g_pairs_destroyed.load(), 0);
    EXPECT_EQ(pair->Release(), 0);
    EXPECT_EQ(g_pairs_destroyed.load(), 1);
    EXPECT_EQ(single->Release(), 0);
    EXPECT_EQ(single_factory->Release(), 0);
    // Checked only after the pair, the single object and its factory have all been released, since
    // each of them would still be alive before.
    EXPECT_EQ(test_support::LiveObjects(), 0);
    EXPECT_EQ(oruCanUnloadModule(), result::Ok);
    // Compares the host's counts with those taken before the first object was made, so a reference
    // or block still held would show up.
    EXPECT_EQ(host.Counts(), host_before) << heurap::host::Describe(host.Counts());
}

}  // namespace
