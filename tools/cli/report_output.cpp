// A report's destination: writes, flushes and the first write error.
#include "report_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace heurap {
namespace tool {

ReportOutput::ReportOutput() : m_file(stdout), m_name("to standard output") {
    if (fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF) {
        m_error = EBADF;
        // Keeps descriptor 1 taken, so that no file the tool opens later
        // becomes its standard output.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0 && null != STDOUT_FILENO) close(null);
    }
}

ReportOutput::ReportOutput(const std::string& path) : m_name(path) {
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) m_error = errno != 0 ? errno : EIO;
}

ReportOutput::~ReportOutput() { Close(); }

void ReportOutput::Write(const std::string& text) {
    if (m_file == nullptr || m_error != 0 || m_left) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size()) Check();
}

void ReportOutput::Print(const char* format, ...) {
    if (m_file == nullptr || m_error != 0 || m_left) return;
    errno = 0;
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vfprintf(m_file, format, arguments);
    va_end(arguments);
    if (written < 0) Check();
}

void ReportOutput::Flush() {
    if (m_file == nullptr || m_error != 0 || m_left) return;
    errno = 0;
    if (std::fflush(m_file) != 0) Check();
}

void ReportOutput::Close() {
    if (m_file == nullptr) return;
    Flush();
    errno = 0;
    if (m_file != stdout && std::fclose(m_file) != 0 && m_error == 0) m_error = errno != 0 ? errno : EIO;
    m_file = nullptr;
}

void ReportOutput::Check() {
    const int error = errno != 0 ? errno : EIO;
    if (error == EPIPE && m_file == stdout) {
        m_left = true;  // the reader has all it wanted
    } else if (m_error == 0) {
        m_error = error;
    }
    std::clearerr(m_file);
}

std::string ReportOutput::Error() const {
    if (m_error == 0) return "";
    return "cannot write the report " + m_name + ": " + std::strerror(m_error);
}

}  // namespace tool
}  // namespace heurap
