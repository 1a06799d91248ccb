// The objects of one road and what its calls work on: the host and module
// it runs on, the inputs, the objects the module handed out (by name, see
// road_objects.h), the steps' out-values and records. The road driver owns
// one per road; the steps' callables read and write it.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_host/host.h"
#include "heurap_host/io_stub.h"
#include "heurap_host/module_loader.h"
#include "heurap_road/call_times.h"
#include "heurap_road/finding.h"
#include "heurap_road/mail_message.h"
#include "heurap_road/record_bytes.h"
#include "heurap_road/road_input.h"
#include "heurap_road/road_objects.h"
#include "heurap_road/road_settings.h"
#include "oru/interfaces/iobject_factory.h"

namespace heurap {
namespace host {

class RoadRecorder;

// The host and the loaded module a road runs on; the roads of a thread run
// share one.
struct RoadHost {
    explicit RoadHost(unsigned level) : host(level) {}
    Host host;
    ModuleLoader loader;
};

class RoadState {
public:
    // `input` is the caller's, and outlives the state.
    RoadState(const RoadSettings& settings, const RoadInput& input, RoadHost& road_host);
    // Where Line and Expect report; set before the first step runs. Without
    // it (a step's call run alone, as the road fuzzer does), lines are
    // dropped and the first difference is kept in Unreported().
    void ReportTo(RoadRecorder& report) { m_report = &report; }
    const std::string& Unreported() const { return m_unreported; }

    // Calls the module through `f`, named `call` for a crash report, inside
    // the process-heap window.
    int Enter(const char* call, const std::function<int()>& f);
    // An observation of the step.
    void Line(const std::string& text);
    // A record's bytes before or after its call: a note and the record.
    void Record(const RecordBytes& record);
    // A difference when `ok` is false (only under the check mode).
    void Expect(bool ok, const Finding& found);
    // The check mode without a fault: the exact expectations hold.
    bool Exact() const;

    const RoadSettings& settings;
    const std::string& page;
    const MailMessage& message;
    Host& host;
    ModuleLoader& loader;
    IoStub text_io;
    IoStub image_io;
    IoStub attachment_io;
    // The time of every module call, by call.
    CallTimes times;

    // The object the module handed out under `object` (null: none held).
    oru::IObject*& Held(RoadObject object) { return m_objects[static_cast<std::size_t>(object)]; }
    oru::IObject* Held(RoadObject object) const { return m_objects[static_cast<std::size_t>(object)]; }
    // The same, by the interface it is held by: Held<IHttpSession>().
    template <class I>
    I* Held() const {
        constexpr RoadObject object = ObjectOf(I::IID);
        static_assert(object != RoadObject::Module, "not an interface the road holds an object by");
        return static_cast<I*>(Held(object));
    }
    // What the module holds on the host, over what it held before the road,
    // while the objects held are alive.
    Holdings Holding() const;
    // How many of the objects held are the module object `object` is.
    int HandlesOf(RoadObject object) const;
    // The module's live-object answer while these objects are held.
    int LiveAnswer() const;

    // Set by a step's call to the object it handed out (null: none); the
    // driver keeps it under the step's `creates` after a success.
    oru::IObject* handed = nullptr;
    // A step's out-values, which its later callables look at.
    void* out = nullptr;
    oru::IObjectFactory* factory_out = nullptr;
    IAntiPhishingService* service_out = nullptr;
    bool white = false;
    std::string url;
    // The record a step's call writes into, at the start of bytes filled
    // with a sentinel (so that a write past the record shows), and those
    // bytes before the call.
    alignas(16) unsigned char record[16];
    unsigned char record_before[16];

private:
    std::array<oru::IObject*, kRoadObjects> m_objects{};
    RoadRecorder* m_report = nullptr;
    std::string m_unreported;
};

}  // namespace host
}  // namespace heurap
