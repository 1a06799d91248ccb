// Where the tool finds the module and the samples: beside its own
// executable when installed, else in the build tree.
#include "install_paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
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

// The path of the file `address` was loaded from, through the dynamic
// linker: on FreeBSD it is the path the kernel ran; glibc gives the main
// program's argv[0], usable only when it names a path (holds a slash).
std::string LoadedFrom(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "";
    const std::string name = info.dli_fname;
    if (name.find('/') == std::string::npos) return "";
    char resolved[PATH_MAX];
    return realpath(name.c_str(), resolved) != nullptr ? resolved : "";
}

// The running executable as /proc names it (Linux; on FreeBSD only where
// procfs is mounted).
std::string ProcSelfExe() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : "";
}

// The directory of this executable, "" when it cannot be told.
std::string ExecutableDir() {
    // A function of the executable's own: its address lies in the executable.
    std::string exe = LoadedFrom(reinterpret_cast<const void*>(&DefaultModulePath));
    if (exe.empty()) exe = ProcSelfExe();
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
