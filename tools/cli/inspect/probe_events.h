// The probe's events on their way from the child that runs the module to
// the parent that reports them: each event is one line of JSON, written
// with write(2) as it happens, so that a crash loses nothing said before it.
//
//   {"call":"CreateInstance(0xf785f72c)"}
//   {"object":{"name":"service","made_by":"CreateAntiPhishingService","interfaces":[0,1762054899]}}
//   {"finding":{"level":"pass","check":"identity","subject":"service","reason":"...","contract":"..."}}
#pragma once

#include <string>

#include "tools/cli/inspect/probe_sink.h"

namespace heurap {
namespace tool {
namespace inspect {

// The child's side: every event becomes a line on `fd`.
class ProbeEventWriter final : public ProbeSink {
public:
    explicit ProbeEventWriter(int fd) : m_fd(fd) {}

    void Call(const std::string& call) override;
    void Object(const ObjectReport& object) override;
    void Found(const Finding& finding) override;

private:
    void Send(const std::string& line);

    int m_fd;
};

// The parent's side: bytes in, events to `target` out.
class ProbeEventReader {
public:
    explicit ProbeEventReader(ProbeSink& target) : m_target(target) {}

    // Takes `size` more bytes; dispatches every line they complete. Returns
    // false once a line cannot be read (the rest is ignored).
    bool Feed(const char* data, std::size_t size);

private:
    bool Dispatch(const std::string& line);

    ProbeSink& m_target;
    std::string m_pending;
    bool m_broken = false;
};

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
