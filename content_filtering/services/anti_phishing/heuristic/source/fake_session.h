// What the two stub sessions share: the object, its share of the trace
// bridge, its tag, the one trace call and the two verdict operations.
//
//   class FakeHttpSession : public FakeSession<IHttpSession> { ... };
//
// A session analyses nothing. Every operation writes one line at level 800
// (the tag, the operation's name and " (fake)", with nothing in between)
// through the factory's tagging tracer and returns 0; none reads its
// arguments, and the only thing ever written for the caller is the leading
// flag of HeuristicVerdictInfo. The session keeps its own references to the
// host services and to the trace bridge, so it may outlive the service that
// made it. Operations may run on several threads at once: nothing changes
// after construction.
#pragma once

#include <cstddef>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "content_filtering/services/anti_phishing/heuristic/source/fake_call_trace.h"
#include "content_filtering/services/anti_phishing/interfaces/analysis_records.h"
#include "oru/interfaces/iservice_locator.h"
#include "oru/object/non_copyable.h"
#include "oru/object/service_strategy.h"
#include "oru/object/simple_object_base.h"
#include "oru/types/basic_string.h"

namespace cf::services::anti_phishing::heuristic {

class TracerHolder;

// `Session` is the session's interface (IHttpSession or IMailSession); both
// declare GetVerdict and GetHeuristicVerdictInfo.
template <class Session>
class FakeSession : public oru::SimpleObjectBase<oru::StandardServiceStrategy, Session>, private oru::NonCopyable {
public:
    // Leaves `verdict` as it is.
    int GetVerdict(Verdict&) override { return Trace("GetVerdict"); }

    // Sets the leading flag of `info` to true, also when nothing is traced;
    // the rest of the record is untouched.
    int GetHeuristicVerdictInfo(HeuristicVerdictInfo& info) override {
        info.flag = true;
        return Trace("GetHeuristicVerdictInfo");
    }

    // Builds the service strategy from `locator` (throws
    // oru::GetInterfaceException when it yields no allocator or tracer),
    // keeps a share of `bridge` and the `tag`. The count starts at 0: the
    // creator adds the first reference. The sessions inherit it.
    FakeSession(oru::IServiceLocator* locator, const boost::shared_ptr<TracerHolder>& bridge,
                oru::types::string16_t tag)
        : oru::SimpleObjectBase<oru::StandardServiceStrategy, Session>(locator),
          m_bridge(bridge),
          m_tag(std::move(tag)) {}

protected:
    ~FakeSession() override = default;

    // The line of the literal `operation`; returns 0.
    template <std::size_t N>
    int Trace(const char (&operation)[N]) const {
        return TraceFakeCall(this->m_pTracer, m_tag, operation);
    }

private:
    boost::shared_ptr<TracerHolder> m_bridge;
    oru::types::string16_t m_tag;
};

}  // namespace cf::services::anti_phishing::heuristic
