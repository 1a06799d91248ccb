// The host library's loader finds the module and both entry points, and
// describes each way a module cannot be used in one line.
#include "heurap_host/module_loader.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using heurap::host::ModuleLoader;

TEST(HostModuleLoader, LoadsTheModuleAndFindsBothEntries) {
    ModuleLoader loader;
    ASSERT_TRUE(loader.Load(HEURAP_MODULE_PATH)) << loader.Error();
    EXPECT_TRUE(loader.Loaded());
    EXPECT_NE(loader.GetObjectFactory(), nullptr);
    EXPECT_NE(loader.CanUnloadModule(), nullptr);
    EXPECT_EQ(loader.Symbol("no_such_symbol_anywhere"), nullptr);
    EXPECT_EQ(loader.Error(), std::string("module ") + HEURAP_MODULE_PATH + " has no symbol no_such_symbol_anywhere");
    EXPECT_TRUE(loader.Unload());
    EXPECT_FALSE(loader.Loaded());
    EXPECT_EQ(loader.GetObjectFactory(), nullptr);
    EXPECT_FALSE(loader.Unload());
    EXPECT_EQ(loader.Error(), "no module loaded");
}

TEST(HostModuleLoader, DescribesEachFailureInOneLine) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&dlopen), &info), 0);
    const std::string library = info.dli_fname;  // a shared library without the entries
    const std::string not_a_library = std::string(HEURAP_SOURCE_DIR) + "/CMakeLists.txt";

    struct Case {
        std::string path;
        std::string expected_start;
    };
    const Case cases[] = {
        {"/nonexistent/libmodule.so", "module file not found: /nonexistent/libmodule.so"},
        {not_a_library, "cannot load module " + not_a_library + ": "},
        {library, "module " + library + " has no entry oruGetObjectFactory"},
        // A bare name is searched for in the library path, not as a file here.
        {"libm.so.6", "module libm.so.6 has no entry oruGetObjectFactory"},
        {"libno_such_module.so", "cannot load module libno_such_module.so: "},
    };
    for (const Case& c : cases) {
        ModuleLoader loader;
        EXPECT_FALSE(loader.Load(c.path)) << c.path;
        EXPECT_FALSE(loader.Loaded());
        EXPECT_EQ(loader.Error().compare(0, c.expected_start.size(), c.expected_start), 0) << loader.Error();
        EXPECT_EQ(loader.Error().find('\n'), std::string::npos) << loader.Error();
    }
}

}  // namespace
