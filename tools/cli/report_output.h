// Where one report goes: standard output or a file of --report, written and
// flushed event by event, with the first write error kept so that the run
// ends as the tool's failure (exit status 3) naming the report. A reader of
// standard output that left on purpose (a closed pipe) is no failure: the
// report stops there and the run goes on for the other reports.
#pragma once

#include <cstdio>
#include <string>

namespace heurap {
namespace tool {

class ReportOutput {
public:
    // Standard output.
    ReportOutput();
    // A file, created or truncated; Error() says when it could not be opened.
    explicit ReportOutput(const std::string& path);
    ~ReportOutput();
    ReportOutput(const ReportOutput&) = delete;
    ReportOutput& operator=(const ReportOutput&) = delete;

    // Writes `text` (nothing once an error was seen or the reader left).
    void Write(const std::string& text);
    // printf-style Write.
    void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Hands what was written so far on to the file or the reader.
    void Flush();
    // Flushes and, for a file, closes it.
    void Close();

    bool IsStandardOutput() const { return m_file == stdout; }
    // The one-line reason the report could not be written, or "":
    // "cannot write the report FILE: REASON".
    std::string Error() const;

private:
    void Check();

    std::FILE* m_file = nullptr;
    std::string m_name;
    int m_error = 0;      // errno of the first failure
    bool m_left = false;  // the reader of standard output closed the pipe
};

}  // namespace tool
}  // namespace heurap
