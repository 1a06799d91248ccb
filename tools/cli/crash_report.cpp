// The child's crash handler: the faulting address and the crashing thread's
// backtrace, written to the parent before the signal ends the child.
#include "crash_report.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <link.h>
#endif

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace heurap {
namespace tool {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 48;
// The innermost frames are the ones that say where; the rest is the road.
constexpr int kShownFrames = 16;

int g_fd = -1;
std::atomic<bool> g_reported{false};
// Static, not on the crashing thread's stack: that stack may be what broke.
char g_text[8192];
void* g_frames[kMaxFrames];

// Appends to g_text without allocating; silently stops at its end.
class Text {
public:
    void Add(const char* piece) {
        while (*piece != '\0' && m_size + 1 < sizeof g_text) g_text[m_size++] = *piece++;
    }
    void Hex(std::uintptr_t value) {
        char digits[2 * sizeof value + 1];
        std::size_t n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value != 0);
        Add("0x");
        char one[2] = {0, 0};
        while (n != 0) {
            one[0] = digits[--n];
            Add(one);
        }
    }
    void Decimal(unsigned value) {
        char digits[12];
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        char one[2] = {0, 0};
        while (n != 0) {
            one[0] = digits[--n];
            Add(one);
        }
    }
    std::size_t Size() const { return m_size; }

private:
    std::size_t m_size = 0;
};

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// The symbol `address` lies in, or null; where the C library can say the
// symbol's size, only an address inside it counts (the nearest exported
// symbol before a hidden function is not that function).
const char* SymbolOf(const void* address, const Dl_info& info) {
    if (info.dli_sname == nullptr || info.dli_saddr == nullptr) return nullptr;
#if defined(__GLIBC__)
    Dl_info again;
    void* entry = nullptr;
    if (dladdr1(address, &again, &entry, RTLD_DL_SYMENT) != 0 && entry != nullptr) {
        const ElfW(Sym)* symbol = static_cast<const ElfW(Sym)*>(entry);
        const std::uintptr_t offset =
            reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
        if (symbol->st_size != 0 && offset >= symbol->st_size) return nullptr;
    }
#endif
    return info.dli_sname;
}

void AddFrame(Text& text, unsigned number, void* frame) {
    text.Add(" #");
    text.Decimal(number);
    text.Add(" ");
    Dl_info info;
    if (dladdr(frame, &info) == 0 || info.dli_fname == nullptr) {
        text.Hex(reinterpret_cast<std::uintptr_t>(frame));
        return;
    }
    text.Add(BaseName(info.dli_fname));
    text.Add("+");
    text.Hex(reinterpret_cast<std::uintptr_t>(frame) - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    if (const char* symbol = SymbolOf(frame, info)) {
        text.Add(" (");
        text.Add(symbol);
        text.Add("+");
        text.Hex(reinterpret_cast<std::uintptr_t>(frame) - reinterpret_cast<std::uintptr_t>(info.dli_saddr));
        text.Add(")");
    }
}

// True for the signal trampoline the backtrace shows between the handler and
// the crashing frame: the C library's return from a handler (an unexported
// symbol, so recognised by the object it lies in).
bool IsTrampoline(void* frame) {
    Dl_info info;
    Dl_info libc;
    if (dladdr(frame, &info) == 0) return false;
    if (info.dli_sname != nullptr && std::strstr(info.dli_sname, "sigreturn") != nullptr) return true;
    // getpid: a function of the C library that no sanitizer intercepts.
    return dladdr(reinterpret_cast<void*>(&getpid), &libc) != 0 && libc.dli_fbase == info.dli_fbase;
}

void OnCrash(int number, siginfo_t* info, void*) {
    if (!g_reported.exchange(true)) {
        Text text;
        text.Add("at address ");
        text.Hex(reinterpret_cast<std::uintptr_t>(info != nullptr ? info->si_addr : nullptr));
        text.Add("; backtrace:");
        const int depth = backtrace(g_frames, kMaxFrames);
        // This handler's frame comes first (after a sanitizer's wrapper of
        // it, when there is one), then the signal trampoline; the crashing
        // frame follows.
        int first = 1;
        for (int i = 1; i < depth && i < 8; ++i) {
            if (IsTrampoline(g_frames[i])) {
                first = i + 1;
                break;
            }
        }
        const int last = depth < first + kShownFrames ? depth : first + kShownFrames;
        for (int i = first; i < last; ++i) AddFrame(text, static_cast<unsigned>(i - first), g_frames[i]);
        std::size_t written = 0;
        while (written < text.Size()) {
            const ssize_t done = write(g_fd, g_text + written, text.Size() - written);
            if (done <= 0) break;
            written += static_cast<std::size_t>(done);
        }
    }
    // The signal ends the process when the handler returns (a fault strikes
    // again, a sent signal is pending again).
    signal(number, SIG_DFL);
    raise(number);
}

}  // namespace

void CatchCrashes(int fd) {
    g_fd = fd;
    // The unwinder is loaded on the first backtrace, with allocations: done
    // here, not in the handler.
    backtrace(g_frames, 2);
    // The main thread's handler runs on a stack of its own, so that an
    // exhausted stack is reported too.
    stack_t alternate;
    alternate.ss_size = 64 * 1024;
    alternate.ss_sp = std::malloc(alternate.ss_size);
    alternate.ss_flags = 0;
    if (alternate.ss_sp != nullptr) sigaltstack(&alternate, nullptr);
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &OnCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int number : kCrashSignals) sigaction(number, &action, nullptr);
}

}  // namespace tool
}  // namespace heurap
