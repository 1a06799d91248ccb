// The names of ELF classes and machines, and the class and machine of this
// tool's own build.
#include <elf.h>

#include "tools/cli/inspect/module_file.h"

namespace heurap {
namespace tool {
namespace inspect {

std::string ClassName(unsigned elf_class) {
    switch (elf_class) {
        case ELFCLASS32:
            return "ELF32";
        case ELFCLASS64:
            return "ELF64";
        default:
            return "ELF class " + std::to_string(elf_class);
    }
}

std::string MachineName(unsigned machine) {
    switch (machine) {
        case EM_386:
            return "i386";
        case EM_X86_64:
            return "x86-64";
        case EM_ARM:
            return "arm";
        case EM_AARCH64:
            return "aarch64";
        case EM_PPC64:
            return "ppc64";
        case EM_RISCV:
            return "riscv";
        default:
            return "machine " + std::to_string(machine);
    }
}

unsigned ToolClass() { return sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32; }

unsigned ToolMachine() {
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__powerpc64__)
    return EM_PPC64;
#elif defined(__riscv)
    return EM_RISCV;
#else
    return EM_NONE;
#endif
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
