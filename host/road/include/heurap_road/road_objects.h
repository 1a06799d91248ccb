// The objects a road holds, by name: the factory object, the service factory,
// the service, its two session factories and the two sessions. For each, the
// interface the host holds it by, what the module keeps on the host while it
// is alive, and which of the module's objects it is (the session factories are
// the service itself, seen through other interfaces). What the module holds,
// the count a release leaves and the live-object answer all follow from the
// objects alive; a new object is one entry here.
//
//   for (const heurap::host::RoadObjectKind& kind : heurap::host::RoadObjects()) ...
#pragma once

#include <array>
#include <cstddef>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "oru/interfaces/iobject_factory.h"

namespace heurap {
namespace host {

enum class RoadObject : unsigned char {
    Factory,
    ServiceFactory,
    Service,
    HttpFactory,
    MailFactory,
    HttpSession,
    MailSession,
    // Not an object: the module's entry points, which a step calls on the
    // module itself.
    Module
};

constexpr std::size_t kRoadObjects = static_cast<std::size_t>(RoadObject::Module);

// What the module holds on the host over what it held before the road: the
// references on the allocator, the tracer and the locator, and the blocks.
struct Holdings {
    int allocator = 0;
    int tracer = 0;
    int locator = 0;
    std::size_t blocks = 0;

    constexpr Holdings& operator+=(const Holdings& other) {
        allocator += other.allocator;
        tracer += other.tracer;
        locator += other.locator;
        blocks += other.blocks;
        return *this;
    }
};

struct RoadObjectKind {
    RoadObject object;
    // The object as step ids name it ("http_session") and as the report shows
    // it ("http session").
    const char* id;
    const char* shown;
    // The interface the host holds it by.
    unsigned iid;
    // What the module keeps on the host while this object is alive.
    Holdings keeps;
    // The module object it is: itself, or the one it is another interface of.
    RoadObject is;
    // Each thread of a thread run makes its own (the sessions); the others
    // are the road's, shared by every thread.
    bool per_thread;
};

// Every object of the road, in the order a host lets go of them: the
// sessions, the session factories, the service, the service factory, the
// factory object. The service factory keeps its tagging tracer and locator
// wrapper (allocator 2, tracer 3, locator 2), its own allocator reference and
// its one block; the service and each session one allocator reference; the
// factory object and the session factories nothing of their own.
// clang-format off
inline constexpr std::array<RoadObjectKind, kRoadObjects> kRoadObjectKinds = {{
    // object, id, shown, held by;
    //     keeps (allocator, tracer, locator, blocks), is, per thread
    {RoadObject::MailSession,    "mail_session",    "mail session",         IMailSession::IID,
         {1, 0, 0, 0}, RoadObject::MailSession,    true},
    {RoadObject::HttpSession,    "http_session",    "http session",         IHttpSession::IID,
         {1, 0, 0, 0}, RoadObject::HttpSession,    true},
    {RoadObject::MailFactory,    "mail_factory",    "mail session factory", IMailSessionFactory::IID,
         {},           RoadObject::Service,        false},
    {RoadObject::HttpFactory,    "http_factory",    "http session factory", IHttpSessionFactory::IID,
         {},           RoadObject::Service,        false},
    {RoadObject::Service,        "service",         "service",              IAntiPhishingService::IID,
         {1, 0, 0, 0}, RoadObject::Service,        false},
    {RoadObject::ServiceFactory, "service_factory", "service factory",      IAntiPhishingServiceFactory::IID,
         {3, 3, 2, 1}, RoadObject::ServiceFactory, false},
    {RoadObject::Factory,        "factory",         "factory object",       oru::IObjectFactory::IID,
         {},           RoadObject::Factory,        false},
}};
// clang-format on

constexpr const std::array<RoadObjectKind, kRoadObjects>& RoadObjects() { return kRoadObjectKinds; }

// The entry of `object`, which is not RoadObject::Module.
constexpr const RoadObjectKind& KindOf(RoadObject object) {
    for (const RoadObjectKind& kind : kRoadObjectKinds) {
        if (kind.object == object) return kind;
    }
    return kRoadObjectKinds.back();
}

// "module" for RoadObject::Module.
constexpr const char* ObjectId(RoadObject object) {
    return object == RoadObject::Module ? "module" : KindOf(object).id;
}

// The object held by the interface `iid`; RoadObject::Module for another id.
constexpr RoadObject ObjectOf(unsigned iid) {
    for (const RoadObjectKind& kind : kRoadObjectKinds) {
        if (kind.iid == iid) return kind.object;
    }
    return RoadObject::Module;
}

}  // namespace host
}  // namespace heurap
