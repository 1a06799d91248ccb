// The event pipe's frames: each event as a CBOR value, written and dispatched.
#include "event_pipe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace heurap {
namespace tool {
namespace {

using nlohmann::json;

json Bytes(const std::string& text) { return json::binary(std::vector<std::uint8_t>(text.begin(), text.end())); }

std::string Text(const json& value) {
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        return std::string(bytes.begin(), bytes.end());
    }
    return value.get<std::string>();
}

void WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size != 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the parent is gone: nobody to tell
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

json Name(const heurap::host::StepName& step) {
    return {Bytes(step.object), Bytes(step.call), Bytes(step.title), step.place.road, step.place.thread};
}

heurap::host::StepName Name(const json& value) {
    heurap::host::StepName step;
    step.object = Text(value.at(0));
    step.call = Text(value.at(1));
    step.title = Text(value.at(2));
    step.place.road = value.at(3).get<std::size_t>();
    step.place.thread = value.at(4).get<unsigned>();
    return step;
}

// Every text goes as bytes: paths and lines need not be UTF-8.
void Dispatch(const json& event, RunEvents& target) {
    const std::string kind = event.at("e").get<std::string>();
    if (kind == "step") {
        target.Step(Name(event.at("n")));
    } else if (kind == "call") {
        target.Call(Text(event.at("t")));
    } else if (kind == "result") {
        target.Result(Text(event.at("t")), event.at("c").get<int>());
    } else if (kind == "trace" || kind == "quiet") {
        heurap::host::TraceMessage message;
        message.level = event.at("l").get<unsigned>();
        message.sizes = event.at("s").get<std::vector<unsigned>>();
        message.text = Text(event.at("b"));
        if (kind == "trace") {
            target.Trace(message);
        } else {
            target.QuietTrace(message, {event.at("r").get<std::size_t>(), event.at("h").get<unsigned>()});
        }
    } else if (kind == "note") {
        target.Note(Text(event.at("t")));
    } else if (kind == "record") {
        target.Record({Text(event.at("n")), event.at("a").get<bool>(), Text(event.at("b")), Text(event.at("m"))});
    } else if (kind == "counts") {
        heurap::host::HostCounts counts;
        const json& c = event.at("c");
        counts.allocator_references = c.at(0).get<int>();
        counts.tracer_references = c.at(1).get<int>();
        counts.locator_references = c.at(2).get<int>();
        counts.io_references = c.at(3).get<int>();
        counts.live_blocks = c.at(4).get<std::size_t>();
        counts.live_bytes = c.at(5).get<std::size_t>();
        target.Counts(counts);
    } else if (kind == "diff") {
        target.Difference({Text(event.at("g")), Text(event.at("x"))}, event.at("f").get<bool>(), Name(event.at("n")));
    } else if (kind == "end") {
        heurap::host::RoadEnd end;
        end.status =
            event.at("p").get<bool>() ? heurap::host::RoadEnd::Status::Passed : heurap::host::RoadEnd::Status::Failed;
        end.step = Text(event.at("s"));
        end.result = event.at("c").get<int>();
        end.text = Text(event.at("t"));
        end.found = {Text(event.at("g")), Text(event.at("x"))};
        end.fault_reached = event.at("r").get<bool>();
        target.End(end);
    } else if (kind == "check") {
        target.Check(Text(event.at("t")), event.at("h").get<bool>());
    } else if (kind == "timing") {
        std::vector<heurap::host::CallTime> times;
        for (const json& entry : event.at("t")) {
            times.push_back({Text(entry.at(0)), entry.at(1).get<std::size_t>(), entry.at(2).get<double>()});
        }
        target.Timing(times);
    } else if (kind == "error") {
        target.Error(Text(event.at("t")));
    }
}

}  // namespace

template <class Value>
void EventWriter::Send(const Value& value) {
    const std::vector<std::uint8_t> body = json::to_cbor(value);
    const std::uint32_t size = static_cast<std::uint32_t>(body.size());
    std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                                       static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    frame.insert(frame.end(), body.begin(), body.end());
    WriteAll(m_fd, frame.data(), frame.size());
}

void EventWriter::Step(const heurap::host::StepName& step) { Send(json{{"e", "step"}, {"n", Name(step)}}); }
void EventWriter::Call(const std::string& call) { Send(json{{"e", "call"}, {"t", Bytes(call)}}); }
void EventWriter::Result(const std::string& call, int code) {
    Send(json{{"e", "result"}, {"t", Bytes(call)}, {"c", code}});
}
void EventWriter::Trace(const heurap::host::TraceMessage& message) {
    Send(json{{"e", "trace"}, {"l", message.level}, {"s", message.sizes}, {"b", Bytes(message.text)}});
}
void EventWriter::QuietTrace(const heurap::host::TraceMessage& message, const heurap::host::RoadPlace& place) {
    Send(json{{"e", "quiet"},
              {"l", message.level},
              {"s", message.sizes},
              {"b", Bytes(message.text)},
              {"r", place.road},
              {"h", place.thread}});
}
void EventWriter::Note(const std::string& text) { Send(json{{"e", "note"}, {"t", Bytes(text)}}); }
void EventWriter::Record(const heurap::host::RecordBytes& record) {
    Send(json{{"e", "record"},
              {"n", Bytes(record.record)},
              {"a", record.after},
              {"b", Bytes(record.bytes)},
              {"m", Bytes(record.remark)}});
}
void EventWriter::Counts(const heurap::host::HostCounts& counts) {
    Send(json{{"e", "counts"},
              {"c",
               {counts.allocator_references, counts.tracer_references, counts.locator_references, counts.io_references,
                counts.live_blocks, counts.live_bytes}}});
}
void EventWriter::Difference(const heurap::host::Finding& found, bool fatal, const heurap::host::StepName& step) {
    Send(json{{"e", "diff"}, {"g", Bytes(found.got)}, {"x", Bytes(found.expected)}, {"f", fatal}, {"n", Name(step)}});
}
void EventWriter::End(const heurap::host::RoadEnd& end) {
    Send(json{{"e", "end"},
              {"p", end.status == heurap::host::RoadEnd::Status::Passed},
              {"s", Bytes(end.step)},
              {"c", end.result},
              {"t", Bytes(end.text)},
              {"g", Bytes(end.found.got)},
              {"x", Bytes(end.found.expected)},
              {"r", end.fault_reached}});
}
void EventWriter::Check(const std::string& name, bool held) {
    Send(json{{"e", "check"}, {"t", Bytes(name)}, {"h", held}});
}
void EventWriter::Timing(const std::vector<heurap::host::CallTime>& times) {
    json list = json::array();
    for (const heurap::host::CallTime& time : times) list.push_back({Bytes(time.call), time.samples, time.median_us});
    Send(json{{"e", "timing"}, {"t", list}});
}
void EventWriter::Error(const std::string& text) { Send(json{{"e", "error"}, {"t", Bytes(text)}}); }

bool EventReader::Feed(const char* data, std::size_t size) {
    if (m_broken) return false;
    m_buffer.append(data, size);
    std::size_t at = 0;
    while (m_buffer.size() - at >= 4) {
        const auto* head = reinterpret_cast<const unsigned char*>(m_buffer.data() + at);
        const std::size_t length = (std::size_t(head[0]) << 24) | (std::size_t(head[1]) << 16) |
                                   (std::size_t(head[2]) << 8) | std::size_t(head[3]);
        if (m_buffer.size() - at - 4 < length) break;
        try {
            const auto* body = reinterpret_cast<const std::uint8_t*>(m_buffer.data() + at + 4);
            Dispatch(json::from_cbor(body, body + length), m_target);
        } catch (const json::exception&) {
            m_broken = true;
            return false;
        }
        at += 4 + length;
    }
    m_buffer.erase(0, at);
    return true;
}

}  // namespace tool
}  // namespace heurap
