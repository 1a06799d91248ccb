// What a module's file says about it before anything of it runs, read with
// libelf: its ELF class and machine, the symbols it exports, the symbols it
// needs and from which library, the libraries it links, its search paths, its
// stack, its text relocations, its initialisers and its thread-local storage.
//
//   heurap::tool::inspect::ModuleFile file;
//   std::string error;
//   if (!ReadModuleFile(path, &file, &error)) ... error: "cannot open X: No such file or directory"
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace heurap {
namespace tool {
namespace inspect {

// The undefined symbols that one library is expected to provide.
struct NeededSymbols {
    // The file named by the symbols' version requirement ("libc.so.6"), or ""
    // for the symbols without one (any loaded library may provide them).
    std::string library;
    std::vector<std::string> symbols;
};

struct ModuleFile {
    unsigned elf_class = 0;      // ELFCLASS32 or ELFCLASS64
    unsigned machine = 0;        // e_machine
    bool shared_object = false;  // ET_DYN
    // Defined dynamic symbols that another object can bind to (global, weak
    // or unique; default or protected visibility), by name, sorted.
    std::vector<std::string> exports;
    // Undefined dynamic symbols, by the library expected to provide them.
    std::vector<NeededSymbols> undefined;
    std::vector<std::string> needed;       // DT_NEEDED, in order
    std::vector<std::string> rpath;        // DT_RPATH entries
    std::vector<std::string> runpath;      // DT_RUNPATH entries
    bool stack_header = false;             // a PT_GNU_STACK entry exists
    bool executable_stack = false;         // it asks for execution (or is missing)
    bool text_relocations = false;         // DT_TEXTREL or DF_TEXTREL
    std::size_t initialisers = 0;          // DT_INIT_ARRAY entries
    bool init_function = false;            // DT_INIT
    bool thread_local_storage = false;     // a PT_TLS segment
    std::size_t tls_size = 0;              // its size in memory
    std::vector<std::string> tls_symbols;  // defined STT_TLS dynamic symbols
};

// Whether this build can read module files (libelf was found).
bool CanReadModuleFiles();

// Reads `path`. Returns false with a one-line `error` when the file cannot be
// opened or is not an ELF file.
bool ReadModuleFile(const std::string& path, ModuleFile* file, std::string* error);

// "ELF32", "ELF64"; "i386", "x86-64", ... or "machine N".
std::string ClassName(unsigned elf_class);
std::string MachineName(unsigned machine);

// The class and machine of this tool's own build.
unsigned ToolClass();
unsigned ToolMachine();

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
