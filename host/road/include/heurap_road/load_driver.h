// The module under load: one host, one factory object, one service factory
// and one service; N threads each run R rounds of an HTTP and a mail session
// of their own (every operation) and the DKIM question, and all of them call
// one HTTP and one mail session they share. Afterwards every line the host
// received must be one of the module's lines, whole, asked for with the one
// size; every call must have succeeded; and once everything is released the
// host's counts and the module's live-object answer must be back.
//
//   heurap::host::LoadSettings settings;
//   settings.road.module_path = "libheurap_fake.so";
//   settings.threads = 8;
//   settings.rounds = 200;
//   const heurap::host::LoadEnd end = heurap::host::RunLoad(settings, page, message, observer);
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "heurap_road/call_times.h"
#include "heurap_road/mail_message.h"
#include "heurap_road/road_driver.h"
#include "heurap_road/road_observer.h"

namespace heurap {
namespace host {

struct LoadSettings {
    RoadSettings road;  // the module, the level and the golden lines (no faults)
    unsigned threads = 8;
    std::size_t rounds = 1;  // per thread
};

struct LoadEnd {
    RoadEnd end;
    std::vector<CallTime> times;
};

// Runs the load; the observer hears from the calling thread only (the steps
// around the threads, the differences found, the end).
LoadEnd RunLoad(const LoadSettings& settings, const std::string& page, const MailMessage& message,
                RoadObserver& observer);

}  // namespace host
}  // namespace heurap
