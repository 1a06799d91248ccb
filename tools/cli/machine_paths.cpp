// Cutting the paths in a test name to their last component.
#include "machine_paths.h"

namespace heurap {
namespace tool {
namespace {

// A word that names a place on this machine: an absolute or relative path
// ("/tmp/x", "./x", "build/x.so") or a file: URL. A word with "://" of
// another scheme is a web address and stays.
bool IsMachinePath(const std::string& word) {
    if (word.compare(0, 5, "file:") == 0) return true;
    if (word.find("://") != std::string::npos) return false;
    return word.find('/') != std::string::npos;
}

}  // namespace

std::string WithoutMachinePaths(const std::string& text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(" \t", at);
        const std::size_t stop = end == std::string::npos ? text.size() : end;
        std::string word = text.substr(at, stop - at);
        // Quotes, brackets and commas around a path are not part of it.
        const std::size_t first = word.find_first_not_of("\"'([<");
        const std::size_t last = word.find_last_not_of("\"')]>,;:");
        if (first != std::string::npos && last != std::string::npos && first <= last) {
            const std::string core = word.substr(first, last - first + 1);
            if (IsMachinePath(core)) {
                std::string name = core;
                while (name.size() > 1 && name.back() == '/') name.pop_back();
                name = name.substr(name.rfind('/') + 1);
                word = word.substr(0, first) + name + word.substr(last + 1);
            }
        }
        out += word;
        if (end == std::string::npos) break;
        out += text[end];
        at = end + 1;
    }
    return out;
}

}  // namespace tool
}  // namespace heurap
