// Loads a module (dlopen), finds its two entry points (dlsym) and unloads it
// (dlclose). Every failure is described in one line by Error().
//
//   heurap::host::ModuleLoader loader;
//   if (!loader.Load(path)) { std::fprintf(stderr, "%s\n", loader.Error().c_str()); ... }
//   loader.GetObjectFactory()(&locator, AntiPhishingFactoryClassId, &factory);
//
// Not thread-safe; one loader per module handle.
#pragma once

#include <string>

#include "oru/interfaces/module_exports.h"

namespace heurap {
namespace host {

class ModuleLoader {
public:
    ModuleLoader() = default;
    // Unloads a module still loaded.
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    // Loads `path` (RTLD_NOW | RTLD_LOCAL) and finds both entry points. Returns
    // false with Error() set and nothing loaded when the file is missing, cannot
    // be loaded, or lacks an entry: "module file not found: PATH",
    // "cannot load module PATH: REASON", "module PATH has no entry NAME". A
    // name without a slash is searched for as dlopen does (the library search
    // path); one it cannot find gives "cannot load module NAME: REASON".
    // A module already loaded is unloaded first.
    bool Load(const std::string& path);
    // Unloads the module. Returns false with Error() set when nothing is loaded
    // or dlclose fails.
    bool Unload();
    bool Loaded() const { return m_handle != nullptr; }
    // Takes the entry points of a module linked into this program instead of
    // loading one (a fuzzer's): nothing is loaded, the entries are these.
    void UseLinked(oru::GetObjectFactoryFn get_object_factory, oru::CanUnloadModuleFn can_unload_module) {
        m_get_object_factory = get_object_factory;
        m_can_unload_module = can_unload_module;
    }

    // The entry points of the loaded module (null when none is loaded).
    oru::GetObjectFactoryFn GetObjectFactory() const { return m_get_object_factory; }
    oru::CanUnloadModuleFn CanUnloadModule() const { return m_can_unload_module; }
    // Any symbol of the loaded module, or null (with Error() set).
    void* Symbol(const char* name);

    const std::string& Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    void* m_handle = nullptr;
    oru::GetObjectFactoryFn m_get_object_factory = nullptr;
    oru::CanUnloadModuleFn m_can_unload_module = nullptr;
    std::string m_path;
    std::string m_error;
};

}  // namespace host
}  // namespace heurap
