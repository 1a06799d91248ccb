// The road driver's settings for the module under test and the shipped
// samples, the samples' bytes, and a recorded road on them, for the tests
// that run the shared driver.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "heurap_host/module_loader.h"
#include "heurap_road/road_driver.h"
#include "tests/road/road_recording.h"
#include "tools/cli/mail/mail_reader.h"

namespace road {

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The module under test on the samples, in the check mode.
inline heurap::host::RoadSettings SampleSettings() {
    heurap::host::RoadSettings settings;
    settings.module_path = HEURAP_MODULE_PATH;
    settings.page_path = HEURAP_SOURCE_DIR "/samples/login_page.html";
    settings.message_path = HEURAP_SOURCE_DIR "/samples/message.eml";
    settings.check = true;
    return settings;
}

inline std::string SamplePage() { return ReadFile(SampleSettings().page_path); }

inline heurap::host::MailMessage SampleMessage() {
    return heurap::tool::ReadMailMessage(ReadFile(SampleSettings().message_path));
}

// Runs the road with `settings` on the samples and records it.
inline Recording RunSampleRoad(const heurap::host::RoadSettings& settings) {
    Recording run;
    heurap::host::RoadDriver(settings, SamplePage(), SampleMessage(), run).Run();
    return run;
}

// Loads the module under test, failing the test when it cannot.
inline void LoadModule(heurap::host::ModuleLoader& loader) {
    ASSERT_TRUE(loader.Load(HEURAP_MODULE_PATH)) << loader.Error();
}

}  // namespace road
