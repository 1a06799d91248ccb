// The event pipe's frames: each event as a CBOR array of its kind and its
// arguments, written by the child and dispatched in the parent.
#include "event_pipe.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace heurap {
namespace tool {
namespace {

using nlohmann::json;

// ---- Every argument type as a CBOR value, and back: a structure is the
// array of its fields in order, a list the array of its items. (The
// templates that call Encode or Decode come after every overload they use.)

// Every text goes as bytes: paths and lines need not be UTF-8.
json Encode(const std::string& text) { return json::binary(std::vector<std::uint8_t>(text.begin(), text.end())); }

template <class Number, std::enable_if_t<std::is_arithmetic<Number>::value, int> = 0>
json Encode(Number number) {
    return number;
}

template <class... Parts>
json Array(const Parts&... parts);

json Encode(const host::RoadPlace& place) { return Array(place.road, place.thread); }
json Encode(const host::StepName& step) { return Array(step.object, step.call, step.title, step.place); }
json Encode(const host::TraceMessage& message) { return Array(message.level, message.sizes, message.text); }
json Encode(const host::RecordBytes& record) { return Array(record.record, record.after, record.bytes, record.remark); }
json Encode(const host::HostCounts& counts) {
    return Array(counts.allocator_references, counts.tracer_references, counts.locator_references, counts.io_references,
                 counts.live_blocks, counts.live_bytes);
}
json Encode(const host::Finding& found) { return Array(found.got, found.expected); }
json Encode(const host::RoadEnd& end) {
    return Array(end.status == host::RoadEnd::Status::Passed, end.step, end.result, end.text, end.found,
                 end.fault_reached);
}
json Encode(const host::CallTime& time) { return Array(time.call, time.samples, time.median_us); }

template <class Item>
json Encode(const std::vector<Item>& items) {
    json list = json::array();
    for (const Item& item : items) list.push_back(Encode(item));
    return list;
}

template <class... Parts>
json Array(const Parts&... parts) {
    return json::array({Encode(parts)...});
}

void Decode(const json& value, std::string& text) {
    if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        text.assign(bytes.begin(), bytes.end());
    } else {
        text = value.get<std::string>();
    }
}

template <class Number, std::enable_if_t<std::is_arithmetic<Number>::value, int> = 0>
void Decode(const json& value, Number& number) {
    number = value.get<Number>();
}

template <class... Parts>
void Unpack(const json& value, Parts&... parts);

void Decode(const json& value, host::RoadPlace& place) { Unpack(value, place.road, place.thread); }
void Decode(const json& value, host::StepName& step) { Unpack(value, step.object, step.call, step.title, step.place); }
void Decode(const json& value, host::TraceMessage& message) {
    Unpack(value, message.level, message.sizes, message.text);
}
void Decode(const json& value, host::RecordBytes& record) {
    Unpack(value, record.record, record.after, record.bytes, record.remark);
}
void Decode(const json& value, host::HostCounts& counts) {
    Unpack(value, counts.allocator_references, counts.tracer_references, counts.locator_references,
           counts.io_references, counts.live_blocks, counts.live_bytes);
}
void Decode(const json& value, host::Finding& found) { Unpack(value, found.got, found.expected); }
void Decode(const json& value, host::RoadEnd& end) {
    bool passed = false;
    Unpack(value, passed, end.step, end.result, end.text, end.found, end.fault_reached);
    end.status = passed ? host::RoadEnd::Status::Passed : host::RoadEnd::Status::Failed;
}
void Decode(const json& value, host::CallTime& time) { Unpack(value, time.call, time.samples, time.median_us); }

template <class Item>
void Decode(const json& value, std::vector<Item>& items) {
    items.clear();
    for (const json& item : value.get_ref<const json::array_t&>()) {
        items.emplace_back();
        Decode(item, items.back());
    }
}

// The elements of the array `value` from `first` on into `parts`, in order.
template <std::size_t... Index, class... Parts>
void UnpackFrom(const json& value, std::size_t first, std::index_sequence<Index...>, Parts&... parts) {
    (Decode(value.at(first + Index), parts), ...);
}

template <class... Parts>
void Unpack(const json& value, Parts&... parts) {
    UnpackFrom(value, 0, std::index_sequence_for<Parts...>{}, parts...);
}

// ---- The frames.

void WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size != 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the parent is gone: nobody to tell
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

class EventWriter final : public RunEvents {
public:
    explicit EventWriter(int fd) : m_fd(fd) {}

    void Step(const host::StepName& step) override { Send("step", step); }
    void Call(const std::string& call) override { Send("call", call); }
    void Result(const std::string& call, int code) override { Send("result", call, code); }
    void Trace(const host::TraceMessage& message) override { Send("trace", message); }
    void QuietTrace(const host::TraceMessage& message, const host::RoadPlace& place) override {
        Send("quiet", message, place);
    }
    void Note(const std::string& text) override { Send("note", text); }
    void Record(const host::RecordBytes& record) override { Send("record", record); }
    void Counts(const host::HostCounts& counts) override { Send("counts", counts); }
    void Difference(const host::Finding& found, bool fatal, const host::StepName& step) override {
        Send("diff", found, fatal, step);
    }
    void End(const host::RoadEnd& end) override { Send("end", end); }
    void Check(const std::string& name, bool held) override { Send("check", name, held); }
    void Timing(const std::vector<host::CallTime>& times) override { Send("timing", times); }
    void Error(const std::string& text) override { Send("error", text); }

private:
    template <class... Args>
    void Send(const char* kind, const Args&... args) {
        const std::vector<std::uint8_t> body = json::to_cbor(json::array({json(kind), Encode(args)...}));
        const std::uint32_t size = static_cast<std::uint32_t>(body.size());
        std::vector<std::uint8_t> frame = {static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                                           static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
        frame.insert(frame.end(), body.begin(), body.end());
        WriteAll(m_fd, frame.data(), frame.size());
    }

    int m_fd;
};

// Calls `event` on `target` with the arguments the frame holds after its kind.
template <class Owner, class... Params>
void Deliver(void (Owner::*event)(Params...), const json& frame, RunEvents& target) {
    std::tuple<std::decay_t<Params>...> args;
    std::apply([&](auto&... values) { UnpackFrom(frame, 1, std::index_sequence_for<Params...>{}, values...); }, args);
    std::apply([&](const auto&... values) { (target.*event)(values...); }, args);
}

// A kind this side does not know is passed over.
void Dispatch(const json& frame, RunEvents& target) {
    const std::string kind = frame.at(0).get<std::string>();
    if (kind == "step") return Deliver(&RunEvents::Step, frame, target);
    if (kind == "call") return Deliver(&RunEvents::Call, frame, target);
    if (kind == "result") return Deliver(&RunEvents::Result, frame, target);
    if (kind == "trace") return Deliver(&RunEvents::Trace, frame, target);
    if (kind == "quiet") return Deliver(&RunEvents::QuietTrace, frame, target);
    if (kind == "note") return Deliver(&RunEvents::Note, frame, target);
    if (kind == "record") return Deliver(&RunEvents::Record, frame, target);
    if (kind == "counts") return Deliver(&RunEvents::Counts, frame, target);
    if (kind == "diff") return Deliver(&RunEvents::Difference, frame, target);
    if (kind == "end") return Deliver(&RunEvents::End, frame, target);
    if (kind == "check") return Deliver(&RunEvents::Check, frame, target);
    if (kind == "timing") return Deliver(&RunEvents::Timing, frame, target);
    if (kind == "error") return Deliver(&RunEvents::Error, frame, target);
}

}  // namespace

std::unique_ptr<RunEvents> MakeEventWriter(int fd) { return std::unique_ptr<RunEvents>(new EventWriter(fd)); }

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
