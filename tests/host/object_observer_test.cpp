// The reference observer every host object carries in its reference count:
// each AddRef and Release, through any interface the object answers, is told
// with the references held after it, until the observer is removed.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "heurap_host/host.h"
#include "oru/interfaces/itrace_level_query.h"

namespace {

using heurap::host::Host;
using heurap::host::ObjectEvent;
using heurap::host::ObjectObserver;

TEST(HostObjectObserver, SeesEachReferenceChangeOfEachObjectUntilRemoved) {
    struct Case {
        const char* name;
        oru::IObject* (*object)(Host&);
        void (*observe)(Host&, ObjectObserver);
        // An interface the object answers with a new reference; for the tracer
        // its second interface, so both share the one count.
        unsigned other_iid;
    } cases[] = {
        {"allocator", [](Host& h) -> oru::IObject* { return &h.allocator; },
         [](Host& h, ObjectObserver o) { h.allocator.SetReferenceObserver(std::move(o)); }, oru::IAllocator::IID},
        {"tracer", [](Host& h) -> oru::IObject* { return static_cast<oru::ITracer*>(&h.tracer); },
         [](Host& h, ObjectObserver o) { h.tracer.SetReferenceObserver(std::move(o)); }, ITraceLevelQuery::IID},
        {"locator", [](Host& h) -> oru::IObject* { return &h.locator; },
         [](Host& h, ObjectObserver o) { h.locator.SetReferenceObserver(std::move(o)); }, oru::IServiceLocator::IID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        oru::IObject* object = c.object(host);
        std::vector<std::pair<ObjectEvent, int>> seen;
        c.observe(host, [&seen](ObjectEvent event, int references) { seen.emplace_back(event, references); });
        object->AddRef();
        void* other = nullptr;
        ASSERT_EQ(object->QueryInterface(c.other_iid, &other), 0);
        // Every interface of a host object starts with oru::IObject.
        static_cast<oru::IObject*>(other)->Release();
        object->Release();
        c.observe(host, {});
        object->AddRef();
        object->Release();
        EXPECT_EQ(seen, (std::vector<std::pair<ObjectEvent, int>>{{ObjectEvent::AddRef, 1},
                                                                  {ObjectEvent::AddRef, 2},
                                                                  {ObjectEvent::Release, 1},
                                                                  {ObjectEvent::Release, 0}}));
    }
}

}  // namespace
