// The analysis library's tracing facade.
//
// The library writes through one process-wide object, `ap::trc::tracer`:
//
//     ap::trc::tracer << ap::trc::warn << L"text" << ap::trc::endl;
//
// The tracer accumulates the text of one line and hands every finished line
// (flush, or the manipulator `endl`) to an exchangeable line logger
// (`ap::TraceLoggerI`). Out of the box the logger drops everything
// (`trace_impl::NullLogger`); `trace_impl::StdoutLogger` prints to standard
// output and is installed only on request (`ap::set_stdout_logger`), never by
// the module itself.
//
// Threads: the logger pointer is loaded and replaced atomically, so one thread
// may flush lines while another installs or resets the logger; a flushing
// thread keeps the logger it loaded alive until its line is written. The
// accumulated text and the level are plain members: only one thread may write
// lines through a given tracer object at a time.
//
// This facade stands alone; it knows nothing of the object framework.
#pragma once

#include <sstream>
#include <string>

#include <boost/shared_ptr.hpp>

namespace ap {

// A line logger: receives finished lines with their level.
class TraceLoggerI {
public:
    // Analysis-library levels. Any other 32-bit value may be passed as well;
    // loggers treat unknown values by their own rules.
    enum Level : unsigned {
        info = 0,
        warning = 1,
        debug = 2,
    };

    // Writes one finished line (no line end in `line`) at `level`.
    virtual void trace_line(const std::string& line, Level level) = 0;
    // True when lines at `level` are wanted.
    virtual bool traces_is_enabled(Level level) = 0;
    virtual ~TraceLoggerI();
};

// Accumulates one line and hands finished lines to the logger.
class Tracer {
public:
    using Level = TraceLoggerI::Level;

    // Level info, empty text, a fresh NullLogger. Throws std::bad_alloc.
    Tracer();
    // The given level, empty text, and the same logger as `other` (shared).
    Tracer(const Tracer& other, Level level);
    Tracer& operator=(const Tracer&) = delete;

    // Appends `text` converted to UTF-8. A text that cannot be converted
    // appends nothing (a std::bad_cast raised meanwhile is swallowed).
    // Throws std::bad_alloc. Returns *this.
    Tracer& operator<<(const std::wstring& text);
    // Applies a manipulator (`ap::trc::endl`, `info`, `warn`, `debug`).
    Tracer& operator<<(Tracer& (*manipulator)(Tracer&)) { return manipulator(*this); }

    // Hands the accumulated text to the logger's trace_line at the current
    // level, then empties the text; the level stays. Runs whatever the level
    // and also for empty text. Without a logger the line is dropped. A text
    // whose append failed for want of memory starts afresh too.
    // Throws what copying the text or the logger throws (std::bad_alloc).
    void flush();
    // Sets the level given with the next line.
    void set_level(Level level) { m_level = level; }
    // The logger's traces_is_enabled(level); false when there is no logger.
    bool operator()(Level level) const;
    // Replaces the logger; the old one is released once no flush in progress
    // still uses it. Never throws.
    void set_real_logger(boost::shared_ptr<TraceLoggerI> logger) noexcept;

private:
    boost::shared_ptr<TraceLoggerI> logger() const noexcept;

    Level m_level;
    std::ostringstream m_text;
    // Accessed only through boost::atomic_load / atomic_exchange.
    boost::shared_ptr<TraceLoggerI> m_logger;
};

namespace trc {

// The process-wide tracer, built at load with level info and a NullLogger.
extern Tracer tracer;

// Manipulators: `endl` flushes the line; `info`, `warn`, `debug` set the
// level to 0, 1, 2.
Tracer& endl(Tracer& tracer);
Tracer& info(Tracer& tracer);
Tracer& warn(Tracer& tracer);
Tracer& debug(Tracer& tracer);

}  // namespace trc

// Installs `logger` into ap::trc::tracer. Never throws.
void set_trace_logger(boost::shared_ptr<TraceLoggerI> logger) noexcept;
// A new NullLogger. Throws std::bad_alloc.
boost::shared_ptr<TraceLoggerI> create_null_logger();
// Installs a new NullLogger into ap::trc::tracer. Throws std::bad_alloc (the
// installed logger is then unchanged).
void set_null_trace_logger();
// Installs a new StdoutLogger into ap::trc::tracer. Throws std::bad_alloc.
void set_stdout_logger();

}  // namespace ap

namespace trace_impl {

// Drops every line; no level is enabled.
class NullLogger : public ap::TraceLoggerI {
public:
    void trace_line(const std::string& line, Level level) override;
    bool traces_is_enabled(Level level) override;
};

// Prints every line to standard output behind a five-character tag ("WRN: "
// for warning, "DBG: " for debug, "INF: " for info and any other value),
// followed by a newline, and flushes. Every level is enabled.
class StdoutLogger : public ap::TraceLoggerI {
public:
    void trace_line(const std::string& line, Level level) override;
    bool traces_is_enabled(Level level) override;
};

}  // namespace trace_impl
