// A folder of the test's own under /tmp for the files it gives the tool,
// removed with everything in it when the test ends.
#pragma once

#include <string>

namespace heurap {
namespace tool_test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes `content` to the file `name` in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& content) const;
    // The path of `name` in the folder.
    std::string PathOf(const std::string& name) const { return m_path + "/" + name; }
    // The content of a file.
    static std::string Read(const std::string& path);

private:
    std::string m_path;
};

}  // namespace tool_test
}  // namespace heurap
