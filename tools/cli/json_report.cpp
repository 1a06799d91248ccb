#include "json_report.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "failure_line.h"
#include "heurap_host/result_text.h"

namespace heurap {
namespace tool {
namespace {

using heurap::host::HostCounts;
using heurap::host::TraceMessage;
using nlohmann::json;

// Whether `text` is valid UTF-8 (a JSON string must be).
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

json Faults(const heurap::host::RoadFaults& faults) {
    json out = json::object();
    if (faults.fail_allocation != 0) out["fail_alloc"] = faults.fail_allocation;
    if (faults.fail_lookup != 0) {
        out[faults.fail_later_lookups ? "fail_lookups_from" : "fail_lookup"] = faults.fail_lookup;
        out["lookup_failure"] = faults.lookup_failure;
    }
    if (faults.null_lookup != 0) out["null_lookup"] = faults.null_lookup;
    if (faults.fail_heap != 0) out["fail_heap"] = faults.fail_heap;
    if (faults.refuse_enlargements) out["refuse_enlargements"] = true;
    if (faults.fail_prepare) out["fail_prepare"] = faults.prepare_failure;
    if (faults.no_level_answer) out["no_level_answer"] = true;
    return out;
}

json Outcome(const RunOutcome& outcome) {
    json out = {{"status", StatusName(outcome.status)}, {"step", outcome.step}, {"text", outcome.text}};
    if (outcome.status == RunOutcome::Status::Crashed) out["signal"] = outcome.signal;
    return out;
}

class JsonReport final : public Report {
public:
    explicit JsonReport(const Options& options) {
        const heurap::host::RoadSettings& road = options.road;
        m_document["module"] = road.module_path;
        m_document["options"] = {
            {"page", road.page_path},       {"message", road.message_path},
            {"level", road.level},          {"check", road.check},
            {"misuse", road.misuse},        {"format", FormatName(options.format)},
            {"sweep", SweepName(options.sweep)}, {"repeat", options.repeat},
            {"threads", options.threads},   {"timeout", options.timeout},
            {"max_input", options.max_input}, {"fork", !options.no_fork},
        };
        // The order of a shuffled road, to be had again with --seed.
        if (road.shuffle) m_document["options"]["shuffle_seed"] = road.seed;
        m_document["faults"] = Faults(road.faults);
        m_document["steps"] = json::array();
    }

    void Step(const heurap::host::StepName& step) override {
        if (step.title.empty()) return;  // continues the section before
        const std::string& title = step.title;
        m_title = title;
        m_step = nullptr;
    }
    void Call(const std::string&) override {}
    void Result(const std::string& call, int code) override {
        json entry = {{"call", call}, {"result", code}, {"result_text", heurap::host::ResultText(code)}};
        if (m_step == nullptr) {
            json step = entry;
            step["title"] = m_title;
            step["calls"] = json::array();
            step["trace"] = json::array();
            step["notes"] = json::array();
            step["differences"] = json::array();
            step["checks"] = json::array();
            m_document["steps"].push_back(step);
            m_step = &m_document["steps"].back();
        }
        (*m_step)["calls"].push_back(entry);
    }
    void Trace(const TraceMessage& message) override {
        json line = {{"level", message.level}, {"sizes", message.sizes}, {"bytes", message.text}};
        if (!IsUtf8(message.text)) {
            static const char kDigits[] = "0123456789abcdef";
            std::string hex;
            for (const char c : message.text) {
                hex += kDigits[static_cast<unsigned char>(c) >> 4];
                hex += kDigits[static_cast<unsigned char>(c) & 15];
            }
            line["bytes_hex"] = hex;  // "bytes" has U+FFFD where the bytes are no UTF-8
        }
        Section("trace").push_back(line);
    }
    void Note(const std::string& text) override { Section("notes").push_back(text); }
    void Counts(const HostCounts& counts) override {
        json value = {{"allocator_references", counts.allocator_references},
                      {"tracer_references", counts.tracer_references},
                      {"locator_references", counts.locator_references},
                      {"io_references", counts.io_references},
                      {"live_blocks", counts.live_blocks},
                      {"live_bytes", counts.live_bytes}};
        if (m_step != nullptr) {
            (*m_step)["counts"] = value;
        } else {
            m_document["counts"] = value;
        }
    }
    void Difference(const std::string& reason, bool fatal, const heurap::host::StepName&) override {
        Section("differences").push_back({{"text", reason}, {"fatal", fatal}});
    }
    void Check(const std::string& name, bool held) override {
        Section("checks").push_back({{"name", name}, {"held", held}});
    }
    void Outcome(const RunOutcome& outcome) override {
        m_document["outcome"] = tool::Outcome(outcome);
        Write();
        if (outcome.status != RunOutcome::Status::Passed) PrintFailureLine(outcome.text);
    }
    void Point(Sweep sweep, std::size_t point, const RunOutcome& outcome) override {
        m_document["points"].push_back({{"fault", SweepName(sweep)},
                                        {"point", point},
                                        {"status", StatusName(outcome.status)},
                                        {"outcome", tool::Outcome(outcome)}});
    }
    void SweepEnd(std::size_t passed, std::size_t failed) override {
        const std::string text = std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
        m_document["outcome"] = {{"status", failed == 0 ? "passed" : "failed"},
                                 {"step", ""},
                                 {"text", text},
                                 {"passed", passed},
                                 {"failed", failed}};
        Write();
        if (failed != 0) PrintFailureLine(text);
    }
    void Timing(const std::vector<heurap::host::CallTime>& times) override {
        json out = json::array();
        for (const heurap::host::CallTime& time : times) {
            out.push_back({{"call", time.call}, {"samples", time.samples}, {"median_us", time.median_us}});
        }
        m_document["timing"] = out;
    }

private:
    // The current step's list of `name`, or the document's own before a step's
    // first call (the host's settings, the load, faults never reached).
    json& Section(const char* name) {
        if (m_step != nullptr) return (*m_step)[name];
        json& list = m_document[name];
        if (list.is_null()) list = json::array();
        return list;
    }
    void Write() {
        const std::string text = m_document.dump(2, ' ', false, json::error_handler_t::replace);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    json m_document;
    json* m_step = nullptr;
    std::string m_title;
};

}  // namespace

std::unique_ptr<Report> MakeJsonReport(const Options& options) {
    return std::unique_ptr<Report>(new JsonReport(options));
}

}  // namespace tool
}  // namespace heurap
