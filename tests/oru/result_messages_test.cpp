// The message of every result code in both forms: each listed code reads its
// own text, and the codes around them fall back to their group's default.
#include "oru/result_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Looks up each row of one table through the char16_t and the char form of the message function
// and compares both with the same text. Listed codes stand next to unlisted neighbours, so a table
// shifted by one entry would show: 0x80010109 has its own text, while 0x8001010a reads a default.
// Which default applies depends on the group: 0x80010116 gives "Unknown platform result code",
// 0x80000222 gives "Unknown result code".
struct MessageCase {
    // Unsigned, because a value such as 0x80010100 does not fit an int and would be a narrowing
    // error inside the braces.
    unsigned code;
    const char* message;
};

// Keeps the low byte of each unit, which is exact for ASCII texts such as those in the table:
// 0x0046 becomes 'F'. The text must not be null and must end with a zero unit.
std::string Narrow(const char16_t* text) {
    std::string narrow;
    for (; *text != 0; ++text) narrow.push_back(static_cast<char>(*text));
    return narrow;
}

// Every listed code, and the codes around the listed ones that fall back to
// their group's default.
const MessageCase kCases[] = {
    {0x80010100u, "Unspecified platform error"},
    {0x80010101u, "Invalid handle"},
    {0x80010102u, "File not found"},
    {0x80010103u, "Path not found"},
    {0x80010104u, "Sharing violation"},
    {0x80010105u, "Already exists"},
    {0x80010106u, "Wait abandoned"},
    {0x80010107u, "Symbol not found"},
    {0x80010108u, "Sxs is incorrect"},
    {0x80010109u, "Invalid path name"},
    {0x80010110u, "Cannot open an anonymous level security token"},
    {0x80010111u, "Password is invalid"},
    {0x80010112u, "Module not found"},
    {0x80010113u, "System image bad signature"},
    {0x80010114u, "Cloud file request aborted"},
    {0x80010115u, "Memory mapping failed"},
    {0x8001010au, "Unknown platform result code"},
    {0x8001010cu, "Unknown platform result code"},
    {0x8001010fu, "Unknown platform result code"},
    {0x80010000u, "Unknown platform result code"},
    {0x80010116u, "Unknown platform result code"},
    {0x8001ffffu, "Unknown platform result code"},
    {0x00010100u, "Unknown platform result code"},  // group 1 without the failure bit
    {0x00000000u, "No error"},
    {0x00000001u, "False"},
    {0x80000001u, "Interface not supported"},
    {0x80000040u, "Unexpected"},
    {0x80000041u, "Out of memory"},
    {0x80000042u, "Not supported"},
    {0x80000043u, "Not implemented"},
    {0x80000044u, "Buffer too small"},
    {0x80000045u, "Access denied"},
    {0x80000046u, "Invalid argument"},
    {0x8000004au, "Not matched"},
    {0x8000004bu, "Unspecified error"},
    {0x8000004cu, "Not found"},
    {0x8000004du, "Found"},
    {0x8000004fu, "Locked"},
    {0x80000050u, "Not locked"},
    {0x80000051u, "Operation cancelled"},
    {0x80000057u, "Method not found"},
    {0x80000058u, "Stack is empty"},
    {0x80000059u, "Media error"},
    {0x8000005au, "Invalid signature"},
    {0x8000005bu, "Invalid version"},
    {0x8000005cu, "Invalid size"},
    {0x8000005du, "Invalid type"},
    {0x8000005eu, "Invalid index"},
    {0x80000062u, "Out of space"},
    {0x80000063u, "Not ready"},
    {0x80000064u, "Less than"},
    {0x80000065u, "More than"},
    {0x80000066u, "Prohibited"},
    {0x80000067u, "Already done"},
    {0x80000068u, "Need reboot"},
    {0x80000069u, "Bases corrupted"},
    {0x8000006au, "Invalid state"},
    {0x8000006bu, "Not initialized"},
    {0x8000006cu, "Insufficient resources"},
    {0x80000071u, "Invalid result"},
    {0x80000072u, "Unknown exception"},
    {0x80000076u, "Meta information not found"},
    {0x80000100u, "Class not found"},
    {0x80000101u, "Settings are required"},
    {0x80000102u, "Unexpected settings"},
    {0x80000103u, "Wrong settings type"},
    {0x80000180u, "Property not found"},
    {0x80000221u, "Operation timeout"},
    {0x00000002u, "Unknown result code"},
    {0x80000000u, "Unknown result code"},
    {0x80000047u, "Unknown result code"},
    {0x80000073u, "Unknown result code"},  // contract violations are not listed
    {0x80000074u, "Unknown result code"},
    {0x80000075u, "Unknown result code"},
    {0x80000222u, "Unknown result code"},
    {0x7fffffffu, "Unknown result code"},
    {0xffffffffu, "Unknown result code"},
    {0x80020100u, "Unknown result code"},  // group 2 is a framework group
    {0x00000100u, "Unknown result code"},  // platform numbers outside group 1
    {0x80000110u, "Unknown result code"},
};

TEST(ResultMessages, EveryCodeReadsItsMessageInBothForms) {
    for (const MessageCase& c : kCases) {
        // The same 32 bits as a signed value: 0x80000046 becomes -2147483578.
        const int code = static_cast<int>(c.code);
        // Hexadecimal, so a failure names its row as the table writes it.
        SCOPED_TRACE(testing::Message() << std::hex << "code 0x" << c.code);
        // ASSERT rather than EXPECT, because Narrow reads through the pointer. A null ends the
        // test here and the remaining rows are not tried.
        ASSERT_NE(oru::ResultMessage(code), nullptr);
        EXPECT_EQ(Narrow(oru::ResultMessage(code)), c.message);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses. It also
        // copes with a null, so this form needs no check beforehand.
        EXPECT_STREQ(oru::ResultMessageAscii(code), c.message);
    }
}

}  // namespace
