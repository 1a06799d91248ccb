// Result codes: signed 32-bit. 0 is success and 1 means "False"; bit 31 marks
// a failure; bits 16 to 30 are a group, group 1 (0x8001xxxx) being the
// platform group; bits 0 to 15 number a code within its group.
#pragma once

namespace oru::result {

constexpr int Code(unsigned bits) { return static_cast<int>(bits); }

constexpr int Ok = 0;
constexpr int False = 1;
constexpr int NoInterface = Code(0x80000001u);
constexpr int Unexpected = Code(0x80000040u);
constexpr int OutOfMemory = Code(0x80000041u);
constexpr int NotSupported = Code(0x80000042u);
constexpr int NotImplemented = Code(0x80000043u);
constexpr int InvalidArgument = Code(0x80000046u);
constexpr int UnspecifiedError = Code(0x8000004bu);
constexpr int UnknownException = Code(0x80000072u);
constexpr int RequireViolation = Code(0x80000073u);
constexpr int InvariantViolation = Code(0x80000074u);
constexpr int EnsureViolation = Code(0x80000075u);

constexpr unsigned PlatformGroup = 1;

constexpr bool IsFailure(int code) { return code < 0; }
constexpr unsigned Group(int code) { return (static_cast<unsigned>(code) >> 16) & 0x7FFFu; }

}  // namespace oru::result
