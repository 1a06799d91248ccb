// The module loader: the shared library opened, its two entries found, closed again.
#include "heurap_host/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

namespace heurap {
namespace host {
namespace {

std::string LastDlError() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown reason";
}

}  // namespace

ModuleLoader::~ModuleLoader() {
    if (m_handle != nullptr) dlclose(m_handle);
}

bool ModuleLoader::Load(const std::string& path) {
    if (m_handle != nullptr) Unload();
    m_error.clear();
    m_path = path;
    // A name without a slash is looked up by dlopen in the library search
    // path, so only a path can be missing as a file.
    if (path.find('/') != std::string::npos && access(path.c_str(), F_OK) != 0) {
        m_error = "module file not found: " + path;
        return false;
    }
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        m_error = "cannot load module " + path + ": " + LastDlError();
        return false;
    }
    auto get_factory = reinterpret_cast<oru::GetObjectFactoryFn>(dlsym(handle, oru::kGetObjectFactorySymbol));
    auto can_unload = reinterpret_cast<oru::CanUnloadModuleFn>(dlsym(handle, oru::kCanUnloadModuleSymbol));
    if (get_factory == nullptr || can_unload == nullptr) {
        m_error = "module " + path + " has no entry " +
                  (get_factory == nullptr ? oru::kGetObjectFactorySymbol : oru::kCanUnloadModuleSymbol);
        dlclose(handle);
        return false;
    }
    m_handle = handle;
    m_get_object_factory = get_factory;
    m_can_unload_module = can_unload;
    return true;
}

bool ModuleLoader::Unload() {
    if (m_handle == nullptr) {
        m_error = "no module loaded";
        return false;
    }
    void* handle = m_handle;
    m_handle = nullptr;
    m_get_object_factory = nullptr;
    m_can_unload_module = nullptr;
    dlerror();
    if (dlclose(handle) != 0) {
        m_error = "cannot unload module " + m_path + ": " + LastDlError();
        return false;
    }
    return true;
}

void* ModuleLoader::Symbol(const char* name) {
    if (m_handle == nullptr) {
        m_error = "no module loaded";
        return nullptr;
    }
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (symbol == nullptr) m_error = "module " + m_path + " has no symbol " + name;
    return symbol;
}

}  // namespace host
}  // namespace heurap
