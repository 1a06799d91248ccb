// A page or a message read whole within a size limit, or refused with the reason.
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace heurap {
namespace tool {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

std::string TooLarge(std::size_t max_bytes) {
    return "larger than --max-input (" + std::to_string(max_bytes) + " bytes)";
}

// Reads `fd` to its end, refusing more than `max_bytes`.
bool ReadAll(int fd, std::size_t max_bytes, std::string* bytes, std::string* reason) {
    std::string content;
    // On the heap: the tool runs under small stack limits too.
    std::vector<char> chunk(65536);
    for (;;) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            *reason = std::strerror(errno);
            return false;
        }
        if (content.size() + static_cast<std::size_t>(got) > max_bytes) {
            *reason = TooLarge(max_bytes);
            return false;
        }
        content.append(chunk.data(), static_cast<std::size_t>(got));
    }
    *bytes = std::move(content);
    return true;
}

// Reads `path` ("-" for standard input) whole; std::bad_alloc escapes.
bool ReadInputOrThrow(const std::string& path, std::size_t max_bytes, std::string* bytes, std::string* reason) {
    if (path == "-") return ReadAll(STDIN_FILENO, max_bytes, bytes, reason);
    // Not blocking: a FIFO without a writer must not hold the tool at open().
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info;
    bool ok = false;
    if (fstat(fd, &info) != 0) {
        *reason = std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        *reason = std::string(KindOf(info.st_mode)) + ", not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
        *reason = TooLarge(max_bytes);
    } else {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        bytes->reserve(static_cast<std::size_t>(info.st_size));
        ok = ReadAll(fd, max_bytes, bytes, reason);
    }
    close(fd);
    return ok;
}

}  // namespace

bool ReadInput(const std::string& path, std::size_t max_bytes, std::string* bytes, std::string* reason) {
    try {
        return ReadInputOrThrow(path, max_bytes, bytes, reason);
    } catch (const std::bad_alloc&) {
        // An input below --max-input that still does not fit in the memory the
        // tool may use (a memory cap): the input is refused, naming the file.
        bytes->clear();
        bytes->shrink_to_fit();
        *reason = std::string(std::strerror(ENOMEM)) + " (it does not fit in the tool's memory)";
        return false;
    }
}

}  // namespace tool
}  // namespace heurap
