// The probe's events as JSON lines: writing them in the child, reading them
// in the parent.
#include "tools/cli/inspect/probe_events.h"

#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>

namespace heurap {
namespace tool {
namespace inspect {

// Turns each probe event into one line of JSON and turns such lines back into calls on another
// sink. The writer's event methods build an object whose single key names the event, and Send puts
// it on the descriptor with its newline. On the other side Feed gathers bytes until a newline
// completes a line, and Dispatch calls the target's method for the key it finds. Keys and fields
// must match on both sides, because a missing one ends the reading.
void ProbeEventWriter::Send(const std::string& line) {
    const std::string framed = line + "\n";
    std::size_t done = 0;
    while (done < framed.size()) {
        // One write may take only part of the line, so the next starts at `done`.
        const ssize_t wrote = write(m_fd, framed.data() + done, framed.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;  // the parent is gone: nobody to tell
        done += static_cast<std::size_t>(wrote);
    }
}

// dump() without an indent escapes newlines inside strings, so the one Send adds is the only one
// in the line.
void ProbeEventWriter::Call(const std::string& call) { Send(nlohmann::json{{"call", call}}.dump()); }

void ProbeEventWriter::Object(const ObjectReport& object) {
    Send(nlohmann::json{
        {"object", {{"name", object.name}, {"made_by", object.made_by}, {"interfaces", object.interfaces}}}}
             .dump());
}

void ProbeEventWriter::Found(const Finding& finding) {
    Send(nlohmann::json{{"finding",
                         {{"level", LevelName(finding.level)},
                          {"check", finding.check},
                          {"subject", finding.subject},
                          {"reason", finding.reason},
                          {"contract", finding.contract}}}}
             .dump());
}

bool ProbeEventReader::Feed(const char* data, std::size_t size) {
    if (m_broken) return false;
    m_pending.append(data, size);
    std::size_t start = 0;
    // A chunk may end anywhere: with "A\nB\nC" pending, A and B are dispatched, `start` ends at 4
    // and C waits for more bytes.
    for (std::size_t end; (end = m_pending.find('\n', start)) != std::string::npos; start = end + 1) {
        if (!Dispatch(m_pending.substr(start, end - start))) {
            m_broken = true;
            return false;
        }
    }
    m_pending.erase(0, start);
    return true;
}

bool ProbeEventReader::Dispatch(const std::string& line) {
    // With false as the last argument, bad JSON gives a discarded value instead of an exception,
    // which would escape the try below.
    const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
    if (event.is_discarded() || !event.is_object()) return false;
    try {
        if (event.contains("call")) {
            m_target.Call(event.at("call").get<std::string>());
        } else if (event.contains("object")) {
            const nlohmann::json& object = event.at("object");
            m_target.Object(ObjectReport{object.at("name").get<std::string>(), object.at("made_by").get<std::string>(),
                                         object.at("interfaces").get<std::vector<unsigned>>()});
        } else if (event.contains("finding")) {
            const nlohmann::json& finding = event.at("finding");
            Finding read;
            if (!ParseLevel(finding.at("level").get<std::string>(), &read.level)) return false;
            read.check = finding.at("check").get<std::string>();
            read.subject = finding.at("subject").get<std::string>();
            read.reason = finding.at("reason").get<std::string>();
            read.contract = finding.at("contract").get<std::string>();
            m_target.Found(read);
        } else {
            return false;
        }
    } catch (const nlohmann::json::exception&) {
        // Reached when at() misses a field or get() meets another type.
        return false;
    }
    return true;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
