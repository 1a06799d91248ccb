// Two hosts on one loaded module: the analysis library's trace bridge is one
// per process, made over the tagging tracer of the factory that created it
// and shared by every factory, service and session of every host while any
// of them lives. The creating host's references (those of its tagging
// tracer) are therefore held until the last object of ANY host goes, and a
// host must keep its allocator, tracer and locator alive until then, not
// only until its own objects are released.
#include <gtest/gtest.h>

#include "heurap_host/host.h"
#include "heurap_host/module_loader.h"
#include "tests/road/road.h"
#include "tests/road/sample_road.h"

namespace {

using heurap::host::Describe;
using heurap::host::Host;
using heurap::host::HostCounts;

// `start` with the references a tagging tracer keeps on its host: its
// strategy's allocator, tracer and locator, and the tracer it wraps.
HostCounts WithTaggingTracer(HostCounts start) {
    start.allocator_references += 1;
    start.tracer_references += 2;
    start.locator_references += 1;
    return start;
}

HostCounts WithoutBytes(HostCounts counts) {
    counts.live_bytes = 0;
    return counts;
}

class TraceBridgeHosts : public ::testing::Test {
protected:
    void SetUp() override { road::LoadModule(loader); }

    heurap::host::ModuleLoader loader;
    Host first;
    Host second;
};

TEST_F(TraceBridgeHosts, TheCreatingHostsReferencesAreHeldUntilTheLastObjectOfAnyHostGoes) {
    const HostCounts first_start = first.Counts();
    const HostCounts second_start = second.Counts();
    oru::objptr_t<IAntiPhishingServiceFactory> first_factory;
    oru::objptr_t<IAntiPhishingServiceFactory> second_factory;
    ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &first.locator, &first_factory), 0);
    ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &second.locator, &second_factory), 0);
    oru::objptr_t<IAntiPhishingService> second_service;
    ASSERT_EQ(second_factory->CreateAntiPhishingService(&second.io, second_service.put()), 0);
    second_factory.reset();

    // The first host's objects are all gone; the bridge, made over its
    // tagging tracer, lives on in the second host's service.
    first_factory.reset();
    EXPECT_EQ(WithoutBytes(first.Counts()), WithoutBytes(WithTaggingTracer(first_start))) << Describe(first.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 1);

    // The second host's last object takes the bridge, and with it the first
    // host's references.
    second_service.reset();
    EXPECT_EQ(first.Counts(), first_start) << Describe(first.Counts());
    EXPECT_EQ(second.Counts(), second_start) << Describe(second.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

// The host that joined the bridge holds nothing of its own once its objects
// are gone, and the next factory after the last release makes a new bridge
// over its own tracer.
TEST_F(TraceBridgeHosts, AJoiningHostGetsEverythingBackWithItsObjects) {
    const HostCounts first_start = first.Counts();
    const HostCounts second_start = second.Counts();
    oru::objptr_t<IAntiPhishingServiceFactory> first_factory;
    ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &first.locator, &first_factory), 0);
    {
        oru::objptr_t<IAntiPhishingServiceFactory> second_factory;
        ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &second.locator, &second_factory), 0);
    }
    EXPECT_EQ(second.Counts(), second_start) << Describe(second.Counts());
    first_factory.reset();
    EXPECT_EQ(first.Counts(), first_start) << Describe(first.Counts());

    // A new bridge, now over the second host: the first holds nothing.
    oru::objptr_t<IAntiPhishingServiceFactory> second_factory;
    ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &second.locator, &second_factory), 0);
    ASSERT_EQ(road::CreateFactory(loader.GetObjectFactory(), &first.locator, &first_factory), 0);
    first_factory.reset();
    EXPECT_EQ(first.Counts(), first_start) << Describe(first.Counts());
    second_factory.reset();
    EXPECT_EQ(second.Counts(), second_start) << Describe(second.Counts());
    EXPECT_EQ(loader.CanUnloadModule()(), 0);
}

}  // namespace
