// The test's scratch folder: made under /tmp, its files written, removed with them.
#include "tests/tools/support/scratch_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace heurap {
namespace tool_test {

// Makes a folder of its own for each instance, lets a test write files into it, and deletes the
// tree on destruction. mkdtemp fills in the X's in place, so the template has to be a writable
// array.
ScratchDir::ScratchDir() {
    char name[] = "/tmp/heurap_tool_test_XXXXXX";
    if (mkdtemp(name) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
    m_path = name;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload reports a failed removal there instead of throwing out of the
    // destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchDir::Write(const std::string& name, const std::string& content) const {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ScratchDir::Read(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace tool_test
}  // namespace heurap
