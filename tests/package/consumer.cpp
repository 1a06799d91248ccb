// Built as a C++14 target against the installed package: compiles only if the
// package raised the standard, and checks that the version header, the
// package version and the installed module agree.
#include <cstdio>
#include <cstring>

#include "heurap_fake/version.h"
#include "heurap_host/module_loader.h"

static_assert(__cplusplus >= 201703L, "the package's usage requirement did not raise the standard to C++17");

#define HEURAP_STRINGIFY(x) #x
#define HEURAP_VERSION_OF(a, b, c) HEURAP_STRINGIFY(a) "." HEURAP_STRINGIFY(b) "." HEURAP_STRINGIFY(c)

int main() {
    const char* from_numbers =
        HEURAP_VERSION_OF(HEURAP_FAKE_VERSION_MAJOR, HEURAP_FAKE_VERSION_MINOR, HEURAP_FAKE_VERSION_PATCH);
    if (std::strcmp(HEURAP_FAKE_VERSION_STRING, PACKAGE_VERSION) != 0 ||
        std::strcmp(from_numbers, PACKAGE_VERSION) != 0) {
        std::fprintf(stderr, "version header %s (%s) is not the package version %s\n", HEURAP_FAKE_VERSION_STRING,
                     from_numbers, PACKAGE_VERSION);
        return 1;
    }
    heurap::host::ModuleLoader module;
    if (!module.Load(PACKAGE_MODULE)) {
        std::fprintf(stderr, "%s\n", module.Error().c_str());
        return 1;
    }
    std::printf("package %s, module %s: ok\n", PACKAGE_VERSION, PACKAGE_MODULE);
    return 0;
}
