// The English message of every result code the framework knows.
//
// One constant table holds every message, as UTF-16, sorted by code within
// each group; a code is found by one binary search. The module's exception
// texts read the UTF-16 form (ResultMessage); a host, the command-line host or
// an integrator prints the narrow form (ResultMessageAscii). The messages are
// plain ASCII, so the narrow form is derived from the same table at compile
// time, and only where ResultMessageAscii is used: the module never calls it
// and so carries the texts once.
//
//   std::printf("0x%08x (%s)\n", code, oru::ResultMessageAscii(code));
//
// Header-only; depends on the standard library and oru/result_codes.h alone,
// so that it can be installed beside the interface headers.
#pragma once

#include <algorithm>
#include <cstddef>

#include "oru/result_codes.h"

namespace oru {
namespace detail {

struct ResultMessageEntry {
    unsigned code;
    const char16_t* text;
};

// The one table. Its first entry of each group is that group's default (the
// message of a code the group does not list; its code is not looked up), the
// listed codes follow in ascending order.
inline constexpr ResultMessageEntry kResultMessages[] = {
    // Platform group (group 1).
    {0, u"Unknown platform result code"},
    {0x80010100u, u"Unspecified platform error"},
    {0x80010101u, u"Invalid handle"},
    {0x80010102u, u"File not found"},
    {0x80010103u, u"Path not found"},
    {0x80010104u, u"Sharing violation"},
    {0x80010105u, u"Already exists"},
    {0x80010106u, u"Wait abandoned"},
    {0x80010107u, u"Symbol not found"},
    {0x80010108u, u"Sxs is incorrect"},
    {0x80010109u, u"Invalid path name"},
    {0x80010110u, u"Cannot open an anonymous level security token"},
    {0x80010111u, u"Password is invalid"},
    {0x80010112u, u"Module not found"},
    {0x80010113u, u"System image bad signature"},
    {0x80010114u, u"Cloud file request aborted"},
    {0x80010115u, u"Memory mapping failed"},
    // Framework group (every other group).
    {0, u"Unknown result code"},
    {0x00000000u, u"No error"},
    {0x00000001u, u"False"},
    {0x80000001u, u"Interface not supported"},
    {0x80000040u, u"Unexpected"},
    {0x80000041u, u"Out of memory"},
    {0x80000042u, u"Not supported"},
    {0x80000043u, u"Not implemented"},
    {0x80000044u, u"Buffer too small"},
    {0x80000045u, u"Access denied"},
    {0x80000046u, u"Invalid argument"},
    {0x8000004au, u"Not matched"},
    {0x8000004bu, u"Unspecified error"},
    {0x8000004cu, u"Not found"},
    {0x8000004du, u"Found"},
    {0x8000004fu, u"Locked"},
    {0x80000050u, u"Not locked"},
    {0x80000051u, u"Operation cancelled"},
    {0x80000057u, u"Method not found"},
    {0x80000058u, u"Stack is empty"},
    {0x80000059u, u"Media error"},
    {0x8000005au, u"Invalid signature"},
    {0x8000005bu, u"Invalid version"},
    {0x8000005cu, u"Invalid size"},
    {0x8000005du, u"Invalid type"},
    {0x8000005eu, u"Invalid index"},
    {0x80000062u, u"Out of space"},
    {0x80000063u, u"Not ready"},
    {0x80000064u, u"Less than"},
    {0x80000065u, u"More than"},
    {0x80000066u, u"Prohibited"},
    {0x80000067u, u"Already done"},
    {0x80000068u, u"Need reboot"},
    {0x80000069u, u"Bases corrupted"},
    {0x8000006au, u"Invalid state"},
    {0x8000006bu, u"Not initialized"},
    {0x8000006cu, u"Insufficient resources"},
    {0x80000071u, u"Invalid result"},
    {0x80000072u, u"Unknown exception"},
    {0x80000076u, u"Meta information not found"},
    {0x80000100u, u"Class not found"},
    {0x80000101u, u"Settings are required"},
    {0x80000102u, u"Unexpected settings"},
    {0x80000103u, u"Wrong settings type"},
    {0x80000180u, u"Property not found"},
    {0x80000221u, u"Operation timeout"},
};

inline constexpr std::size_t kResultMessageCount = sizeof(kResultMessages) / sizeof(kResultMessages[0]);

// Where each group starts in the table (at its default) and where it ends.
inline constexpr std::size_t kPlatformMessagesFirst = 0;
inline constexpr std::size_t kPlatformMessagesLast = 17;
inline constexpr std::size_t kFrameworkMessagesFirst = 17;
inline constexpr std::size_t kFrameworkMessagesLast = kResultMessageCount;

constexpr std::size_t ResultMessageLength(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// True when the codes of [first + 1, last) ascend strictly (the binary search
// relies on it) and every message is ASCII (the narrow form relies on it).
constexpr bool ResultMessagesWellFormed(std::size_t first, std::size_t last) {
    for (std::size_t i = first + 2; i < last; ++i)
        if (kResultMessages[i - 1].code >= kResultMessages[i].code) return false;
    for (std::size_t i = first; i < last; ++i)
        for (const char16_t* unit = kResultMessages[i].text; *unit != 0; ++unit)
            if (*unit >= 0x80) return false;
    return true;
}

static_assert(ResultMessagesWellFormed(kPlatformMessagesFirst, kPlatformMessagesLast),
              "platform messages must be sorted by code and ASCII");
static_assert(ResultMessagesWellFormed(kFrameworkMessagesFirst, kFrameworkMessagesLast),
              "framework messages must be sorted by code and ASCII");
static_assert(kResultMessages[kFrameworkMessagesFirst].code == 0 &&
                  kResultMessages[kFrameworkMessagesFirst + 1].code == 0,
              "the framework group starts with its default, then code 0");

// Index in kResultMessages of the message of `code`: the listed entry of the
// code's group (the platform group when Group(code) is 1, the framework group
// otherwise), or that group's default.
inline std::size_t ResultMessageIndex(int code) noexcept {
    const bool platform = result::Group(code) == result::PlatformGroup;
    const std::size_t first = platform ? kPlatformMessagesFirst : kFrameworkMessagesFirst;
    const std::size_t last = platform ? kPlatformMessagesLast : kFrameworkMessagesLast;
    const unsigned key = static_cast<unsigned>(code);
    const ResultMessageEntry* begin = kResultMessages + first + 1;
    const ResultMessageEntry* end = kResultMessages + last;
    const ResultMessageEntry* found = std::lower_bound(
        begin, end, key, [](const ResultMessageEntry& entry, unsigned value) { return entry.code < value; });
    if (found != end && found->code == key) return static_cast<std::size_t>(found - kResultMessages);
    return first;
}

constexpr std::size_t LongestResultMessage() {
    std::size_t longest = 0;
    for (const ResultMessageEntry& entry : kResultMessages)
        longest = std::max(longest, ResultMessageLength(entry.text));
    return longest;
}

// The narrow form of every message, one fixed-width zero-terminated row per
// entry of kResultMessages.
struct NarrowResultMessages {
    char text[kResultMessageCount][LongestResultMessage() + 1];
};

constexpr NarrowResultMessages NarrowAllResultMessages() {
    NarrowResultMessages narrow{};
    for (std::size_t i = 0; i < kResultMessageCount; ++i)
        for (std::size_t j = 0; kResultMessages[i].text[j] != 0; ++j)
            narrow.text[i][j] = static_cast<char>(kResultMessages[i].text[j]);
    return narrow;
}

}  // namespace detail

// The message of `code`, a static zero-terminated UTF-16 text: the listed
// message of the code's group, else "Unknown platform result code" (group 1)
// or "Unknown result code" (any other group). Never null; never throws.
inline const char16_t* ResultMessage(int code) noexcept {
    return detail::kResultMessages[detail::ResultMessageIndex(code)].text;
}

// The same message as a static zero-terminated ASCII text, for printing.
inline const char* ResultMessageAscii(int code) noexcept {
    static constexpr detail::NarrowResultMessages kNarrow = detail::NarrowAllResultMessages();
    return kNarrow.text[detail::ResultMessageIndex(code)];
}

}  // namespace oru
