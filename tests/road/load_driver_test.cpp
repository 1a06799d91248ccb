// The module under load through the shared library: threads over one
// service, sessions shared, every line whole (meant for the ThreadSanitizer
// configuration too); a wrong golden line or a level the lines do not pass
// shows in the line checks.
#include <gtest/gtest.h>

#include "heurap_road/load_driver.h"
#include "tests/road/road_recording.h"

namespace {

using heurap::host::LoadSettings;
using heurap::host::RoadEnd;

LoadSettings Settings() {
    LoadSettings settings;
    settings.road.module_path = HEURAP_MODULE_PATH;
    settings.threads = 4;
    settings.rounds = 25;
    return settings;
}

const std::string kPage = "<form><input type=password></form>";

TEST(LoadDriver, ThreadsOverOneServicePassAtEachLevel) {
    for (const unsigned level : {800u, 700u}) {
        SCOPED_TRACE(level);
        LoadSettings settings = Settings();
        settings.road.level = level;
        road::Recording run;
        const heurap::host::LoadEnd end = heurap::host::RunLoad(settings, kPage, heurap::host::MailMessage(), run);
        EXPECT_EQ(end.end.status, RoadEnd::Status::Passed) << run.FirstDifference();
        EXPECT_EQ(run.lines.size(), 0u) << "the load reports no single line";
        bool timed_append = false;
        for (const heurap::host::CallTime& time : end.times) {
            if (time.call == "AppendHtml") timed_append = time.samples == 2 * 4 * 25;
        }
        EXPECT_TRUE(timed_append);
    }
}

TEST(LoadDriver, AWrongGoldenLineFailsTheLoad) {
    heurap::host::GoldenLines golden;
    golden.mail_operations[3] = "AddURL";
    LoadSettings settings = Settings();
    settings.road.golden = &golden;
    road::Recording run;
    const heurap::host::LoadEnd end = heurap::host::RunLoad(settings, kPage, heurap::host::MailMessage(), run);
    EXPECT_EQ(end.end.status, RoadEnd::Status::Failed);
    // The failure shows the line the module wrote.
    const heurap::host::GoldenLines& module = heurap::host::ModuleGoldenLines();
    EXPECT_NE(end.end.text.find(module.mail_tag + "AddUrl" + module.session_suffix), std::string::npos)
        << end.end.text;
}

}  // namespace
