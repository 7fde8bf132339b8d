// GUID, time and status texts, and the status-name table.
#include "print/Conversions.h"

#include <stddef.h>

#include "devicepath/Bytes.h"
#include "print/Print.h"

// One packed text rather than a table of pointers, which would cost 8 bytes and a
// relocation per name; a name is found by counting the NULs before it.
constexpr char StatusNameTable[] =
    "Success\0"
    "Warning Unknown Glyph\0"
    "Warning Delete Failure\0"
    "Warning Write Failure\0"
    "Warning Buffer Too Small\0"
    "Warning Stale Data\0"
    "Load Error\0"
    "Invalid Parameter\0"
    "Unsupported\0"
    "Bad Buffer Size\0"
    "Buffer Too Small\0"
    "Not Ready\0"
    "Device Error\0"
    "Write Protected\0"
    "Out of Resources\0"
    "Volume Corrupt\0"
    "Volume Full\0"
    "No Media\0"
    "Media changed\0"
    "Not Found\0"
    "Access Denied\0"
    "No Response\0"
    "No mapping\0"
    "Time out\0"
    "Not started\0"
    "Already started\0"
    "Aborted\0"
    "ICMP Error\0"
    "TFTP Error\0"
    "Protocol Error\0"
    "Incompatible Version\0"
    "Security Violation\0"
    "CRC Error\0"
    "End of Media\0"
    "Reserved (29)\0"
    "Reserved (30)\0"
    "End of File\0"
    "Invalid Language\0"
    "Compromised Data";

namespace {
constexpr uint64_t StatusErrorBit = (uint64_t)1 << 63;
constexpr uint64_t NamedWarnings = 5;
constexpr uint64_t NamedErrors = 33;
static_assert(1 + NamedWarnings + NamedErrors == StatusNameCount, "one name per success, warning and error code");

constexpr int CountNames(const char* Text, size_t Size) {
  int Names = 0;
  for (size_t I = 0; I < Size; I++) {
    Names += Text[I] == 0 ? 1 : 0;
  }
  return Names;
}
static_assert(CountNames(StatusNameTable, sizeof(StatusNameTable)) == StatusNameCount, "39 names");

// The GUID's bytes in the order its text shows them: Data1, Data2 and Data3 are
// little-endian numbers, Data4 is eight bytes as they stand.
constexpr uint8_t GuidDash = 0xFF;
constexpr uint8_t GuidTextOrder[] = {3, 2, 1, 0, GuidDash, 5, 4, GuidDash, 7, 6, GuidDash, 8, 9, GuidDash,
                                     10, 11, 12, 13, 14, 15};

}  // namespace

// The text that "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x" gives for the
// fields, written directly: a GUID is in most node texts, and the bytes are read one
// by one because GUIDs sit at any offset inside nodes.
const char* RenderGuid(const void* Guid, char* Buffer) {
  if (Guid == nullptr) {
    return "<null guid>";
  }
  const uint8_t* G = (const uint8_t*)Guid;
  char* P = Buffer;
  for (uint8_t Index : GuidTextOrder) {
    if (Index == GuidDash) {
      *P++ = '-';
    } else {
      *P++ = DigitChars[G[Index] >> 4];
      *P++ = DigitChars[G[Index] & 15];
    }
  }
  *P = 0;
  return Buffer;
}

const char* RenderTime(const void* Time, char* Buffer) {
  if (Time == nullptr) {
    return "<null time>";
  }
  const uint8_t* T = (const uint8_t*)Time;
  FormatWithArgs(Buffer, RenderBufferSize, 0, "%02d/%02d/%04d  %02d:%02d", (uint32_t)T[offsetof(EFI_TIME, Month)],
                 (uint32_t)T[offsetof(EFI_TIME, Day)], (uint32_t)ReadU16(T + offsetof(EFI_TIME, Year)),
                 (uint32_t)T[offsetof(EFI_TIME, Hour)], (uint32_t)T[offsetof(EFI_TIME, Minute)]);
  return Buffer;
}

const char* StatusName(int Index) {
  const char* Name = StatusNameTable;
  for (; Index > 0; Index--) {
    while (*Name++ != 0) {
    }
  }
  return Name;
}

const char* RenderStatus(uint64_t Status, char* Buffer) {
  if (Status <= NamedWarnings) {
    return StatusName((int)Status);
  }
  uint64_t Code = Status & ~StatusErrorBit;
  if ((Status & StatusErrorBit) != 0 && Code >= 1 && Code <= NamedErrors) {
    return StatusName((int)(NamedWarnings + Code));
  }
  FormatWithArgs(Buffer, RenderBufferSize, 0, "%08X", (uint32_t)Status);
  return Buffer;
}
