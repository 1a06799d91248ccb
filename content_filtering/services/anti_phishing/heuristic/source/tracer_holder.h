// The bridge that routes the analysis library's tracing facade
// (ap::trc::tracer, trace/trace.h) into a host tracer.
//
// ApTraceLogger is a facade line logger that writes every line to a host
// tracer at a mapped trace level. TracerHolder is the process-wide owner of
// the bridge: while at least one user shares it, the facade writes through an
// ApTraceLogger over the tracer of whoever created the holder; when the last
// share goes, the facade is put back on a logger that drops everything.
//
//     boost::shared_ptr<TracerHolder> bridge = TracerHolder::Get(tracer);
//     ... every ap::trc::tracer line reaches `tracer` ...
//     bridge.reset();   // the last share: the facade drops lines again
//
// The service factory, its service and every session hold one share each.
#pragma once

#include <string>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "oru/interfaces/itrace_level_query.h"
#include "oru/interfaces/itracer.h"
#include "oru/object/objptr.h"
#include "oru/sync/critical_section.h"
#include "trace/trace.h"

namespace cf::services {

// A facade line logger over a host tracer.
//
// Levels: info → 700, warning → 500, debug → 800, any other value → 300.
// The enabled test asks the tracer's ITraceLevelQuery for the highest level
// the host wants; a tracer without one (such as the module's tagging tracer,
// which answers only oru::ITracer) makes every level count as disabled, while
// trace_line still writes whatever the host accepts. So behind the tagging
// tracer ap::trc::tracer(level) answers false although flushed lines arrive.
class ApTraceLogger : public ap::TraceLoggerI, private boost::noncopyable {
public:
    // Takes a reference to `tracer` and, when QueryInterface for
    // ITraceLevelQuery succeeds, the level query it answers. Throws
    // std::invalid_argument "TraceLogger::TraceLogger: tracer is null" for a
    // null tracer.
    explicit ApTraceLogger(oru::ITracer* tracer);
    // Releases the level query, then the tracer.
    ~ApTraceLogger() override;

    // Writes the line's bytes exactly (no tag, no line end) as one trace
    // message at the mapped level; a host that declines gets nothing. Takes
    // no lock and never throws.
    void trace_line(const std::string& line, Level level) noexcept override;
    // True when the mapped level is at most the level the host reports
    // (compared as signed 32-bit numbers); false without a level query.
    bool traces_is_enabled(Level level) noexcept override;

    // The host trace level of an analysis-library level.
    static unsigned HostLevel(Level level) noexcept;

private:
    oru::objptr_t<oru::ITracer> m_tracer;
    oru::objptr_t<ITraceLevelQuery> m_levelQuery;
};

namespace anti_phishing::heuristic {

// The process-wide owner of the bridge; see the file comment.
class TracerHolder : private boost::noncopyable {
public:
    // The live holder if there is one (then `tracer` is ignored: lines keep
    // going to the tracer of whoever created it), otherwise a new holder over
    // `tracer`, which installs an ApTraceLogger over it into ap::trc::tracer.
    // Runs under g_TraceHolderGuard. Throws oru::CheckFailedException (at
    // kTracerCheck) for a null tracer when a holder must be created, std::bad_alloc when
    // memory runs out; a failed creation leaves g_TraceHolderInstance and the
    // installed logger as they were.
    static boost::shared_ptr<TracerHolder> Get(const oru::objptr_t<oru::ITracer>& tracer);

    // Takes a reference to `tracer` and installs an ApTraceLogger over it.
    // Throws oru::CheckFailedException (at kTracerCheck) for a null tracer, before
    // anything is installed; std::bad_alloc.
    explicit TracerHolder(const oru::objptr_t<oru::ITracer>& tracer);
    // Puts the facade back on a null logger, unless a holder created
    // meanwhile is live (its logger then stays), and releases the tracer.
    // Takes g_TraceHolderGuard. Never throws: when the null logger cannot be
    // made, one level-300 line goes to the holder's tracer and a null logger
    // made at load is installed instead.
    ~TracerHolder();

private:
    oru::objptr_t<oru::ITracer> m_tracer;
};

// Serialises Get and the reset by a dying holder. Recursive: a holder whose
// creation fails inside Get is destroyed while Get holds it.
extern oru::CriticalSection g_TraceHolderGuard;
// The live holder, if any; never keeps it alive. Guarded by g_TraceHolderGuard.
extern boost::weak_ptr<TracerHolder> g_TraceHolderInstance;

}  // namespace anti_phishing::heuristic
}  // namespace cf::services
