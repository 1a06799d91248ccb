// The floors of an accepted session line (session_floor.h): the floor with
// the tagging hop and the bare copy, with their prefixing tracer.
#include "session_floor.h"

#include <cstring>

namespace session_bench_floor {

namespace {

// The factory's prefix and the HTTP session's line behind it.
constexpr char kPrefix[] = "anti_phishing_service\t";
constexpr unsigned kPrefixLength = sizeof kPrefix - 1;
constexpr char kLine[] = "heurap.fk.http: AppendHtml (fake)";
constexpr unsigned kLineLength = sizeof kLine - 1;
constexpr char kWholeLine[] = "anti_phishing_service\theurap.fk.http: AppendHtml (fake)";
constexpr unsigned kWholeLineLength = sizeof kWholeLine - 1;
static_assert(kPrefixLength == 22 && kLineLength == 33 && kWholeLineLength == 55, "the module's line");

// A prefixing tracer at its least: the host's block is the caller's buffer
// moved back by the prefix, both ways, with selects rather than branches (a
// null buffer stays null), and TraceMsg copies the prefix with a length the
// compiler knows.
class PrefixTracer final : public oru::ITracer {
public:
    explicit PrefixTracer(oru::ITracer* host) : m_host(host) { std::memcpy(m_prefix, kPrefix, kPrefixLength); }

    int AddRef() override { return 1; }
    int Release() override { return 1; }
    int QueryInterface(unsigned, void**) override { return static_cast<int>(0x80000001u); }
    int PrepareMsg(unsigned level, char** buffer, unsigned size) override {
        char* const given = *buffer;
        *buffer = given ? given - kPrefixLength : nullptr;
        const int result = m_host->PrepareMsg(level, buffer, size + kPrefixLength);
        char* const handed = *buffer;
        *buffer = handed ? handed + kPrefixLength : nullptr;
        return result;
    }
    int TraceMsg(char* buffer, unsigned length) override {
        if (buffer) {
            buffer -= kPrefixLength;
            length += kPrefixLength;
            std::memcpy(buffer, m_prefix, kPrefixLength);
        }
        return m_host->TraceMsg(buffer, length);
    }

private:
    oru::ITracer* m_host;
    char m_prefix[kPrefixLength];
};

class HopFloorSession final : public BaselineSession {
public:
    explicit HopFloorSession(oru::ITracer* host) : m_wrapper(host), m_tracer(&m_wrapper) {}

    int AppendHtml(const oru::types::range_t<const unsigned char*>&) override {
        char* buffer = nullptr;
        if (m_tracer->PrepareMsg(oru::ITracer::Debug, &buffer, 512) != 0 || !buffer) return 0;
        std::memcpy(buffer, kLine, kLineLength);
        m_tracer->TraceMsg(buffer, kLineLength);
        return 0;
    }

private:
    PrefixTracer m_wrapper;
    // The wrapper as the session sees it: through its interface.
    oru::ITracer* m_tracer;
};

class BareFloorSession final : public BaselineSession {
public:
    explicit BareFloorSession(oru::ITracer* host) : m_tracer(host) {}

    int AppendHtml(const oru::types::range_t<const unsigned char*>&) override {
        char* buffer = nullptr;
        if (m_tracer->PrepareMsg(oru::ITracer::Debug, &buffer, 512 + kPrefixLength) != 0 || !buffer) return 0;
        std::memcpy(buffer, kWholeLine, kWholeLineLength);
        m_tracer->TraceMsg(buffer, kWholeLineLength);
        return 0;
    }

private:
    oru::ITracer* m_tracer;
};

}  // namespace

BaselineSession* NewHopFloor(oru::ITracer* host) { return new HopFloorSession(host); }
BaselineSession* NewBareFloor(oru::ITracer* host) { return new BareFloorSession(host); }

}  // namespace session_bench_floor
