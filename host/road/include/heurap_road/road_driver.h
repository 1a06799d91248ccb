// The road a host takes with the anti-phishing module, driven once for every
// user (the command-line host, the road tests): load; the factory object for
// class 0xd0ffbc1e; CreateInstance of IAntiPhishingServiceFactory;
// CreateAntiPhishingService; the HTTP and mail session factories; an HTTP
// session on a page; a mail session on a message; GetDKIMIsWhiteDomain; every
// release with the live-object answer and the host's counts; the final unload
// answer; unload.
//
// The driver runs the road's table (RoadSteps) and compares each step with
// what the module must do: its result, the lines it writes (level, sizes asked
// for and exact bytes, from a GoldenLines set), the records it writes into,
// and the references and blocks it holds on the host afterwards. What the
// driver sees goes to a RoadObserver as it happens.
//
//   heurap::host::RoadSettings settings;
//   settings.module_path = "libheurap_fake.so";
//   settings.check = true;
//   heurap::host::RoadDriver driver(settings, page, heurap::host::ParseMailMessage(eml), observer);
//   const heurap::host::RoadEnd end = driver.Run();
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "content_filtering/services/anti_phishing/interfaces/i_anti_phishing_service_factory.h"
#include "heurap_road/golden_lines.h"
#include "heurap_host/host.h"
#include "heurap_host/io_stub.h"
#include "heurap_road/mail_message.h"
#include "heurap_host/module_loader.h"
#include "heurap_road/road_observer.h"
#include "heurap_road/road_steps.h"
#include "oru/interfaces/iobject_factory.h"
#include "oru/result_codes.h"

namespace heurap {
namespace host {

// The faults a road can meet on the host's side; 0 or false: none.
struct RoadFaults {
    std::size_t fail_allocation = 0;  // N: the N-th host Allocate and every later one fail
    std::size_t fail_lookup = 0;      // K: the K-th service lookup fails
    bool fail_later_lookups = false;  // and every lookup after it
    int lookup_failure = oru::result::NoInterface;
    std::size_t null_lookup = 0;       // K: the K-th lookup succeeds with a null pointer
    std::size_t fail_heap = 0;         // N: the N-th process-heap allocation inside the module fails
    bool refuse_enlargements = false;  // every buffer enlargement is refused
    bool fail_prepare = false;         // every new message is refused with prepare_failure
    int prepare_failure = oru::result::UnspecifiedError;
    bool no_level_answer = false;  // the tracer does not answer the level query

    bool Any() const {
        return fail_allocation != 0 || fail_lookup != 0 || null_lookup != 0 || fail_heap != 0 ||
               refuse_enlargements || fail_prepare || no_level_answer;
    }
};

// Encloses every call into the module: the process-heap allocations made
// inside are counted (and failed on demand) by whoever implements it.
class ModuleWindow {
public:
    virtual ~ModuleWindow() = default;
    // Opens the window for the road: the n-th allocation inside fails (0: none).
    virtual void Start(std::size_t fail_at) = 0;
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    // Allocations made inside so far, failed ones included.
    virtual std::size_t Allocations() const = 0;
    virtual std::size_t Failures() const = 0;
    // Blocks allocated inside and not freed since.
    virtual std::size_t LiveBlocks() const = 0;
};

struct RoadSettings {
    std::string module_path;   // the module to load
    std::string page_path;     // shown, and the session's URL (file://...)
    std::string message_path;  // shown
    unsigned level = 800;      // the host tracer's highest level
    RoadFaults faults;
    bool misuse = false;   // also make the calls a careless host would make
    bool check = false;    // compare everything with what the module must do
    bool verbose = false;  // also report every lookup and the allocation counts
    // Other roads run on the module at the same time: its live-object answer
    // is theirs too, so whoever runs them all checks it at the end.
    bool shared_module = false;
    const GoldenLines* golden = &ModuleGoldenLines();
    // Around every module call (null: process-heap allocations are not watched).
    ModuleWindow* window = nullptr;

    // The exact expectations hold only without a fault.
    bool Exact() const { return check && !faults.Any(); }
};

class RoadRecorder;

class RoadDriver {
public:
    // `place` names the road in its events and in every difference found
    // (beyond the first road on the calling thread).
    RoadDriver(const RoadSettings& settings, std::string page, MailMessage message, RoadObserver& observer,
               RoadPlace place = {});
    ~RoadDriver();
    RoadDriver(const RoadDriver&) = delete;
    RoadDriver& operator=(const RoadDriver&) = delete;

    // Runs the road, reports its end to the observer and returns it.
    RoadEnd Run();

private:
    bool Load();
    void InjectFaults();
    // One step of the table: the call, its result, its lines, what the
    // module holds after it.
    void RunStep(const RoadStep& step);
    void Unload();
    void FaultsReached();
    RoadEnd Finish();

    // Records where the main road stopped: the first call that failed.
    void Stopped(const char* call, int result);

    void ExpectTrace(const std::string& call, const std::vector<ExpectedLine>& expected);
    void ExpectResult(const RoadStep& step, const std::string& name, int got);
    void ExpectHoldings(const std::string& after, const Holdings& holdings);
    void ExpectLiveAnswer(const std::string& after, int expected);
    void Expect(bool ok, const std::string& reason);
    void Fatal(const std::string& reason);
    bool Exact() const { return m_settings.Exact(); }

    const RoadSettings& m_settings;
    const GoldenLines& m_golden;
    const std::vector<RoadStep> m_steps;
    RoadState m_state;
    std::unique_ptr<RoadRecorder> m_report;
    HostCounts m_start;
    std::string m_stopped_at;
    int m_stopped_result = 0;
    bool m_fault_unreached = false;
    std::vector<std::string> m_objects_before_load;  // shared objects mapped before the load
};

}  // namespace host
}  // namespace heurap
