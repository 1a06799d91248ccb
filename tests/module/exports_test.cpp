// The shared library's whole outside surface is its two entry points, exported
// unmangled: seen by the static symbol table and by a host that loads it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "heurap_host/module_loader.h"
#include "oru/interfaces/module_exports.h"

namespace {

const std::set<std::string> kEntries = {"oruGetObjectFactory", "oruCanUnloadModule"};

TEST(ModuleExports, DynamicSymbolTableHoldsExactlyTheTwoEntries) {
    const std::string command = std::string("nm -D --defined-only '") + HEURAP_MODULE_PATH + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string output;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
    ASSERT_EQ(pclose(pipe), 0) << command << "\n" << output;

    // Each line: VALUE TYPE NAME. Absolute (A) entries are version nodes of a
    // version script, not code or data, and are not exports.
    std::set<std::string> exported;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string value, type, name;
        if (!(fields >> value >> type >> name)) continue;
        if (type == "A") continue;
        exported.insert(name);
        EXPECT_TRUE(type == "T") << "entry " << name << " has type " << type;
    }
    EXPECT_EQ(exported, kEntries) << output;
}

TEST(ModuleExports, LoaderFindsBothEntriesInsideTheModule) {
    heurap::host::ModuleLoader loader;
    ASSERT_TRUE(loader.Load(HEURAP_MODULE_PATH)) << loader.Error();
    const std::pair<const char*, const void*> entries[] = {
        {oru::kGetObjectFactorySymbol, reinterpret_cast<void*>(loader.GetObjectFactory())},
        {oru::kCanUnloadModuleSymbol, reinterpret_cast<void*>(loader.CanUnloadModule())},
    };
    void* module = dlopen(HEURAP_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    for (const auto& entry : entries) {
        ASSERT_NE(entry.second, nullptr) << entry.first;
        Dl_info info{};
        ASSERT_NE(dladdr(entry.second, &info), 0) << entry.first;
        EXPECT_STREQ(info.dli_sname, entry.first);
        // The entry resolves inside the module itself, not in a library it links.
        void* owner = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_EQ(owner, module) << entry.first << " found in " << info.dli_fname;
        if (owner != nullptr) dlclose(owner);
    }
    dlclose(module);
    EXPECT_EQ(loader.Symbol("oruGetObjectFactory"), reinterpret_cast<void*>(loader.GetObjectFactory()));
    // Decorated C++ names of the module are not reachable.
    EXPECT_EQ(loader.Symbol("_Z19oruGetObjectFactoryPN3oru15IServiceLocatorEjPPNS_14IObjectFactoryE"), nullptr);
    EXPECT_TRUE(loader.Unload()) << loader.Error();
}

}  // namespace
