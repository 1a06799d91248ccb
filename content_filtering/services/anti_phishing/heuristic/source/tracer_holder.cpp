// The trace bridge: the facade's lines routed into the host tracer at the host's levels.
#include "content_filtering/services/anti_phishing/heuristic/source/tracer_holder.h"

#include <exception>
#include <mutex>
#include <stdexcept>

#include "oru/exception/failure_exceptions.h"
#include "oru/exception/throw_site.h"
#include "oru/trace/trace_statement.h"

namespace cf::services {

ApTraceLogger::ApTraceLogger(oru::ITracer* tracer) : m_tracer(tracer) {
    if (!tracer) throw std::invalid_argument("TraceLogger::TraceLogger: tracer is null");
    // Only a successful answer is trusted to carry a reference.
    void* query = nullptr;
    if (tracer->QueryInterface(ITraceLevelQuery::IID, &query) >= 0 && query)
        m_levelQuery = oru::objptr_t<ITraceLevelQuery>::attach(static_cast<ITraceLevelQuery*>(query));
}

// The members go in reverse order: the level query first, then the tracer.
ApTraceLogger::~ApTraceLogger() = default;

void ApTraceLogger::trace_line(const std::string& line, Level level) noexcept {
    ORU_TRACE(m_tracer, HostLevel(level)) << line;
}

bool ApTraceLogger::traces_is_enabled(Level level) noexcept {
    int current = 0;
    if (m_levelQuery) m_levelQuery->GetTraceLevel(&current);
    return static_cast<int>(HostLevel(level)) <= current;
}

unsigned ApTraceLogger::HostLevel(Level level) noexcept {
    switch (level) {
        case info:
            return oru::ITracer::Info;
        case warning:
            return oru::ITracer::Warning;
        case debug:
            return oru::ITracer::Debug;
    }
    return oru::ITracer::Error;
}

namespace anti_phishing::heuristic {

oru::CriticalSection g_TraceHolderGuard;
boost::weak_ptr<TracerHolder> g_TraceHolderInstance;

namespace {

constexpr char kSourcePath[] = "content_filtering/services/anti_phishing/heuristic/source/tracer_holder";
constexpr oru::ThrowSite kTracerCheck{kSourcePath, 45};

// Made at load, so that a dying holder can take its logger (and the host
// references behind it) out of the facade even when no memory is left.
const boost::shared_ptr<ap::TraceLoggerI> g_SpareNullLogger = ap::create_null_logger();

}  // namespace

boost::shared_ptr<TracerHolder> TracerHolder::Get(const oru::objptr_t<oru::ITracer>& tracer) {
    std::lock_guard<oru::CriticalSection> lock(g_TraceHolderGuard);
    if (boost::shared_ptr<TracerHolder> live = g_TraceHolderInstance.lock()) return live;
    // Should the shared_ptr fail to get its count block, it destroys the new
    // holder, which puts the null logger back.
    boost::shared_ptr<TracerHolder> holder(new TracerHolder(tracer));
    g_TraceHolderInstance = holder;
    return holder;
}

TracerHolder::TracerHolder(const oru::objptr_t<oru::ITracer>& tracer) : m_tracer(tracer) {
    if (!tracer) throw oru::CheckFailedException(kTracerCheck.path, kTracerCheck.line);
    boost::shared_ptr<ap::TraceLoggerI> logger(new ApTraceLogger(tracer.get()));
    ap::set_trace_logger(logger);
}

TracerHolder::~TracerHolder() {
    std::lock_guard<oru::CriticalSection> lock(g_TraceHolderGuard);
    // A holder created since this one's last share went has installed its
    // own logger: leave it. (This holder no longer counts as live here.)
    if (!g_TraceHolderInstance.expired()) return;
    try {
        ap::set_null_trace_logger();
    } catch (const std::exception& e) {
        ORU_TRACE(m_tracer, oru::ITracer::Error) << "~TracerHolder"
                                                 << ", ap::set_trace_logger exception: " << e.what();
        ap::set_trace_logger(g_SpareNullLogger);
    }
}

}  // namespace anti_phishing::heuristic
}  // namespace cf::services
