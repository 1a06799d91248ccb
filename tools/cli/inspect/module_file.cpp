// Reads a module's file with libelf: the dynamic symbols, the dynamic section,
// the program headers and the version requirements.
#include "tools/cli/inspect/module_file.h"

#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#ifndef STB_GNU_UNIQUE
#define STB_GNU_UNIQUE 10  // a binding of the GNU systems, unknown to other headers
#endif

namespace heurap {
namespace tool {
namespace inspect {
namespace {

// Closes what ReadModuleFile opened, on every way out.
class OpenElf {
public:
    OpenElf(int fd, Elf* elf) : m_fd(fd), m_elf(elf) {}
    ~OpenElf() {
        if (m_elf != nullptr) elf_end(m_elf);
        if (m_fd >= 0) close(m_fd);
    }
    OpenElf(const OpenElf&) = delete;
    OpenElf& operator=(const OpenElf&) = delete;

private:
    int m_fd;
    Elf* m_elf;
};

std::string String(Elf* elf, std::size_t table, std::size_t offset) {
    const char* text = elf_strptr(elf, table, offset);
    return text != nullptr ? text : "";
}

// The entries of a colon-separated search path.
std::vector<std::string> PathEntries(const std::string& path) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = path.find(':', start);
        entries.push_back(path.substr(start, colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return entries;
}

// One section's data as libelf converted it to this host's layout.
struct SectionData {
    Elf_Data* data = nullptr;
    GElf_Shdr header{};
};

// Calls `visit(entry, at)` on each entry of a chain of version structures
// that begins `at` bytes into the section's data: at most `count` entries,
// each wholly inside the data, each its `next` field's bytes after the one
// before, the last with a `next` of 0. The version structures have one layout
// in both ELF classes, and elf_getdata gives them in the host's byte order, so
// they are copied out of the data as they are (gelf has no portable accessor
// for them).
template <class Entry, class Offset, class Visit>
void EachInChain(const SectionData& section, std::size_t at, std::size_t count, Offset Entry::*next, Visit visit) {
    if (section.data == nullptr) return;
    const char* bytes = static_cast<const char*>(section.data->d_buf);
    for (std::size_t index = 0; index < count && at + sizeof(Entry) <= section.data->d_size; ++index) {
        Entry entry;
        std::memcpy(&entry, bytes + at, sizeof entry);
        visit(entry, at);
        if (entry.*next == 0) break;
        at += entry.*next;
    }
}

// The version index of each dynamic symbol to the file its requirement names.
std::map<unsigned, std::string> RequiredVersionFiles(Elf* elf, const SectionData& verneed) {
    std::map<unsigned, std::string> files;
    EachInChain(verneed, 0, verneed.header.sh_info, &Elf64_Verneed::vn_next,
                [&](const Elf64_Verneed& need, std::size_t at) {
                    const std::string file = String(elf, verneed.header.sh_link, need.vn_file);
                    EachInChain(verneed, at + need.vn_aux, need.vn_cnt, &Elf64_Vernaux::vna_next,
                                [&](const Elf64_Vernaux& version, std::size_t) { files[version.vna_other] = file; });
                });
    return files;
}

// The names of the module's own version definitions: the linker gives each an
// absolute symbol, which is no export of code or data.
std::set<std::string> DefinedVersionNames(Elf* elf, const SectionData& verdef) {
    std::set<std::string> names;
    EachInChain(verdef, 0, verdef.header.sh_info, &Elf64_Verdef::vd_next,
                [&](const Elf64_Verdef& definition, std::size_t at) {
                    // The first name of a definition is the version's own.
                    EachInChain(verdef, at + definition.vd_aux, std::min<std::size_t>(definition.vd_cnt, 1),
                                &Elf64_Verdaux::vda_next, [&](const Elf64_Verdaux& name, std::size_t) {
                                    names.insert(String(elf, verdef.header.sh_link, name.vda_name));
                                });
                });
    return names;
}

void ReadSymbols(Elf* elf, const SectionData& dynsym, const SectionData& versym, const SectionData& verneed,
                 const SectionData& verdef, ModuleFile* file) {
    if (dynsym.data == nullptr || dynsym.header.sh_entsize == 0) return;
    const std::map<unsigned, std::string> version_files = RequiredVersionFiles(elf, verneed);
    const std::set<std::string> version_names = DefinedVersionNames(elf, verdef);
    std::map<std::string, std::vector<std::string>> undefined;
    const std::size_t count = dynsym.header.sh_size / dynsym.header.sh_entsize;
    for (std::size_t index = 1; index < count; ++index) {
        GElf_Sym symbol;
        if (gelf_getsym(dynsym.data, static_cast<int>(index), &symbol) == nullptr) continue;
        const std::string name = String(elf, dynsym.header.sh_link, symbol.st_name);
        if (name.empty()) continue;
        const unsigned binding = GELF_ST_BIND(symbol.st_info);
        const unsigned type = GELF_ST_TYPE(symbol.st_info);
        if (symbol.st_shndx == SHN_UNDEF) {
            std::string library;
            if (versym.data != nullptr && (index + 1) * sizeof(Elf64_Half) <= versym.data->d_size) {
                Elf64_Half version;
                std::memcpy(&version, static_cast<const char*>(versym.data->d_buf) + index * sizeof version,
                            sizeof version);
                const auto found = version_files.find(version & 0x7fffu);
                if (found != version_files.end()) library = found->second;
            }
            undefined[library].push_back(name);
            continue;
        }
        const bool bindable = binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE;
        const unsigned visibility = GELF_ST_VISIBILITY(symbol.st_other);
        if (!bindable || (visibility != STV_DEFAULT && visibility != STV_PROTECTED)) continue;
        if (symbol.st_shndx == SHN_ABS && version_names.count(name) != 0) continue;
        if (type == STT_TLS) file->tls_symbols.push_back(name);
        file->exports.push_back(name);
    }
    std::sort(file->exports.begin(), file->exports.end());
    // The libraries in the order DT_NEEDED names them, then any other, then
    // the symbols without a version requirement.
    std::vector<std::string> order = file->needed;
    for (const auto& entry : undefined) {
        if (!entry.first.empty() && std::find(order.begin(), order.end(), entry.first) == order.end()) {
            order.push_back(entry.first);
        }
    }
    order.push_back("");
    for (const std::string& library : order) {
        const auto found = undefined.find(library);
        if (found == undefined.end()) continue;
        NeededSymbols group{library, found->second};
        std::sort(group.symbols.begin(), group.symbols.end());
        file->undefined.push_back(group);
    }
}

void ReadDynamic(Elf* elf, const SectionData& dynamic, ModuleFile* file) {
    if (dynamic.data == nullptr || dynamic.header.sh_entsize == 0) return;
    const std::size_t count = dynamic.header.sh_size / dynamic.header.sh_entsize;
    const std::size_t address_size = file->elf_class == ELFCLASS64 ? 8 : 4;
    for (std::size_t index = 0; index < count; ++index) {
        GElf_Dyn entry;
        if (gelf_getdyn(dynamic.data, static_cast<int>(index), &entry) == nullptr) break;
        const auto value = entry.d_un.d_val;
        switch (entry.d_tag) {
            case DT_NULL:
                return;
            case DT_NEEDED:
                file->needed.push_back(String(elf, dynamic.header.sh_link, value));
                break;
            case DT_RPATH:
                file->rpath = PathEntries(String(elf, dynamic.header.sh_link, value));
                break;
            case DT_RUNPATH:
                file->runpath = PathEntries(String(elf, dynamic.header.sh_link, value));
                break;
            case DT_TEXTREL:
                file->text_relocations = true;
                break;
            case DT_FLAGS:
                if ((value & DF_TEXTREL) != 0) file->text_relocations = true;
                break;
            case DT_INIT:
                file->init_function = true;
                break;
            case DT_INIT_ARRAYSZ:
                file->initialisers = static_cast<std::size_t>(value) / address_size;
                break;
            default:
                break;
        }
    }
}

}  // namespace

bool CanReadModuleFiles() { return true; }

bool ReadModuleFile(const std::string& path, ModuleFile* file, std::string* error) {
    *file = ModuleFile();
    if (elf_version(EV_CURRENT) == EV_NONE) {
        *error = std::string("libelf is unusable: ") + elf_errmsg(-1);
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
    const OpenElf open_elf(fd, elf);
    GElf_Ehdr header;
    if (elf == nullptr || elf_kind(elf) != ELF_K_ELF || gelf_getehdr(elf, &header) == nullptr) {
        *error = path + " is not an ELF file";
        return false;
    }
    file->elf_class = header.e_ident[EI_CLASS];
    file->machine = header.e_machine;
    file->shared_object = header.e_type == ET_DYN;

    std::size_t segments = 0;
    if (elf_getphdrnum(elf, &segments) != 0) segments = 0;
    for (std::size_t index = 0; index < segments; ++index) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(index), &segment) == nullptr) continue;
        if (segment.p_type == PT_GNU_STACK) {
            file->stack_header = true;
            file->executable_stack = (segment.p_flags & PF_X) != 0;
        } else if (segment.p_type == PT_TLS) {
            file->thread_local_storage = true;
            file->tls_size = static_cast<std::size_t>(segment.p_memsz);
        }
    }
    // Without the entry the loader of the x86 systems gives an executable stack.
    if (!file->stack_header) file->executable_stack = true;

    SectionData dynsym, dynamic, versym, verneed, verdef;
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr; section = elf_nextscn(elf, section)) {
        SectionData found;
        if (gelf_getshdr(section, &found.header) == nullptr) continue;
        found.data = elf_getdata(section, nullptr);
        switch (found.header.sh_type) {
            case SHT_DYNSYM:
                dynsym = found;
                break;
            case SHT_DYNAMIC:
                dynamic = found;
                break;
            case SHT_GNU_versym:
                versym = found;
                break;
            case SHT_GNU_verneed:
                verneed = found;
                break;
            case SHT_GNU_verdef:
                verdef = found;
                break;
            default:
                break;
        }
    }
    ReadDynamic(elf, dynamic, file);
    ReadSymbols(elf, dynsym, versym, verneed, verdef, file);
    return true;
}

}  // namespace inspect
}  // namespace tool
}  // namespace heurap
