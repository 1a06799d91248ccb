// The road driver's settings for the module under test and the shipped
// samples, and the samples' bytes, for the tests that run the shared driver.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "heurap_host/mail_message.h"
#include "heurap_host/road_driver.h"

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
    return heurap::host::ParseMailMessage(ReadFile(SampleSettings().message_path));
}

}  // namespace road
