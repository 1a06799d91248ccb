// Built with -std=c++20 and pkg-config's flags against the installed package:
// compiles only if those flags left the standard at C++20, and loads the
// installed module through the host library.
#include <cstdio>

#include "heurap_fake/version.h"
#include "heurap_host/module_loader.h"

static_assert(__cplusplus >= 202002L, "the package's compiler flags took the standard below C++20");

int main() {
    heurap::host::ModuleLoader module;
    if (!module.Load(PACKAGE_MODULE)) {
        std::fprintf(stderr, "%s\n", module.Error().c_str());
        return 1;
    }
    std::printf("C++20 consumer of package %s: ok\n", HEURAP_FAKE_VERSION_STRING);
    return 0;
}
