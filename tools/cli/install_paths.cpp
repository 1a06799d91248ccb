#include "install_paths.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef HEURAP_DEFAULT_MODULE_PATH
#define HEURAP_DEFAULT_MODULE_PATH "libheurap_fake.so"
#endif
#ifndef HEURAP_SAMPLES_DIR
#define HEURAP_SAMPLES_DIR "samples"
#endif
#ifndef HEURAP_RELATIVE_MODULE_PATH
#define HEURAP_RELATIVE_MODULE_PATH "../lib/heurap/libheurap_fake.so"
#endif
#ifndef HEURAP_RELATIVE_SAMPLES_DIR
#define HEURAP_RELATIVE_SAMPLES_DIR "../share/heurap_fake/samples"
#endif

namespace heurap {
namespace tool {
namespace {

// The directory of this executable, "" when it cannot be told.
std::string ExecutableDir() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    const std::string exe(path, static_cast<std::size_t>(length));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash);
}

// `relative` to the executable's directory when something is there, else `fallback`.
std::string BesideExecutable(const char* relative, const char* fallback) {
    const std::string dir = ExecutableDir();
    struct stat info;
    if (!dir.empty()) {
        const std::string candidate = dir + "/" + relative;
        if (stat(candidate.c_str(), &info) == 0) return candidate;
    }
    return fallback;
}

}  // namespace

std::string DefaultModulePath() { return BesideExecutable(HEURAP_RELATIVE_MODULE_PATH, HEURAP_DEFAULT_MODULE_PATH); }

std::string DefaultSamplesDir() { return BesideExecutable(HEURAP_RELATIVE_SAMPLES_DIR, HEURAP_SAMPLES_DIR); }

}  // namespace tool
}  // namespace heurap
