// The tracing facade: the tracer's line, level and logger, the manipulators, and the null and standard-output loggers.
#include "trace/trace.h"

#include <iostream>
#include <typeinfo>
#include <utility>

#include <boost/make_shared.hpp>

#include "trace/wstring2string.h"

namespace ap {

TraceLoggerI::~TraceLoggerI() = default;

Tracer::Tracer() : m_level(TraceLoggerI::info), m_logger(create_null_logger()) {}

Tracer::Tracer(const Tracer& other, Level level) : m_level(level), m_logger(other.logger()) {}

Tracer& Tracer::operator<<(const std::wstring& text) {
    try {
        m_text << wstring2string(text);
    } catch (const std::bad_cast&) {
        // An unconvertible text is left out of the line.
    }
    return *this;
}

void Tracer::flush() {
    const boost::shared_ptr<TraceLoggerI> current = logger();
    if (current) current->trace_line(m_text.str(), m_level);
    m_text.str(std::string());
    // An append that ran out of memory leaves the stream failed; without
    // this every later line would arrive empty.
    m_text.clear();
}

bool Tracer::operator()(Level level) const {
    const boost::shared_ptr<TraceLoggerI> current = logger();
    return current && current->traces_is_enabled(level);
}

void Tracer::set_real_logger(boost::shared_ptr<TraceLoggerI> logger) noexcept {
    // The old logger dies here, outside Boost's spinlock, unless a flush in
    // another thread still holds it.
    boost::atomic_exchange(&m_logger, std::move(logger));
}

boost::shared_ptr<TraceLoggerI> Tracer::logger() const noexcept { return boost::atomic_load(&m_logger); }

namespace trc {

Tracer tracer;

Tracer& endl(Tracer& tracer) {
    tracer.flush();
    return tracer;
}

Tracer& info(Tracer& tracer) {
    tracer.set_level(TraceLoggerI::info);
    return tracer;
}

Tracer& warn(Tracer& tracer) {
    tracer.set_level(TraceLoggerI::warning);
    return tracer;
}

Tracer& debug(Tracer& tracer) {
    tracer.set_level(TraceLoggerI::debug);
    return tracer;
}

}  // namespace trc

void set_trace_logger(boost::shared_ptr<TraceLoggerI> logger) noexcept { trc::tracer.set_real_logger(logger); }

boost::shared_ptr<TraceLoggerI> create_null_logger() { return boost::make_shared<trace_impl::NullLogger>(); }

void set_null_trace_logger() { set_trace_logger(create_null_logger()); }

void set_stdout_logger() { set_trace_logger(boost::make_shared<trace_impl::StdoutLogger>()); }

}  // namespace ap

namespace trace_impl {

void NullLogger::trace_line(const std::string&, Level) {}

bool NullLogger::traces_is_enabled(Level) { return false; }

void StdoutLogger::trace_line(const std::string& line, Level level) {
    const char* tag = "INF: ";
    if (level == warning)
        tag = "WRN: ";
    else if (level == debug)
        tag = "DBG: ";
    std::cout << tag;
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cout << '\n' << std::flush;
}

bool StdoutLogger::traces_is_enabled(Level) { return true; }

}  // namespace trace_impl
