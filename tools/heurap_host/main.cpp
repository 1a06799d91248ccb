// heurap-host: runs the anti-phishing module's whole road for a person, or
// checks it (see --help).
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "crash_report.h"
#include "mail_message.h"
#include "options.h"
#include "road.h"

namespace {

// Reads a whole file. A directory opens like a file and reads as empty, so it
// is refused first.
bool ReadFile(const std::string& path, std::string* bytes) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return false;
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return false;
    *bytes = content.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    heurap::tool::Options options;
    std::string error;
    if (!heurap::tool::ParseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "heurap-host: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(heurap::tool::UsageText().c_str(), stdout);
        return 0;
    }
    std::string page;
    std::string message;
    if (!ReadFile(options.page_path, &page)) {
        std::fprintf(stderr, "heurap-host: cannot read the page %s\n", options.page_path.c_str());
        return 2;
    }
    if (!ReadFile(options.message_path, &message)) {
        std::fprintf(stderr, "heurap-host: cannot read the message %s\n", options.message_path.c_str());
        return 2;
    }
    heurap::tool::InstallCrashReport();
    heurap::tool::Road road(options, std::move(page), heurap::tool::ParseMailMessage(message));
    return road.Run();
}
