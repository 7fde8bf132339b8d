// GUID, time and status texts, and the status-name table.
#include "print/Conversions.h"

#include <stddef.h>

#include "devicepath/core/Bytes.h"
#include "print/Print.h"

// Turns GUIDs, times and status codes into 8-bit text for the print engine. A result may be a
// constant string or the caller's buffer, so use the returned pointer and not the buffer. The
// status table is read by position: success at 0, warnings 1 to 5 at their own value, errors 1 to
// 33 at 6 to 38. Moving a row would rename codes.
const char* const StatusNameTable[StatusNameCount] = {
    "Success",
    "Warning Unknown Glyph",
    "Warning Delete Failure",
    "Warning Write Failure",
    "Warning Buffer Too Small",
    "Warning Stale Data",
    "Load Error",
    "Invalid Parameter",
    "Unsupported",
    "Bad Buffer Size",
    "Buffer Too Small",
    "Not Ready",
    "Device Error",
    "Write Protected",
    "Out of Resources",
    "Volume Corrupt",
    "Volume Full",
    "No Media",
    "Media changed",
    "Not Found",
    "Access Denied",
    "No Response",
    "No mapping",
    "Time out",
    "Not started",
    "Already started",
    "Aborted",
    "ICMP Error",
    "TFTP Error",
    "Protocol Error",
    "Incompatible Version",
    "Security Violation",
    "CRC Error",
    "End of Media",
    "Reserved (29)",
    "Reserved (30)",
    "End of File",
    "Invalid Language",
    "Compromised Data",
};

namespace {
constexpr uint64_t StatusErrorBit = (uint64_t)1 << 63;
constexpr uint64_t NamedWarnings = 5;
constexpr uint64_t NamedErrors = 33;
static_assert(1 + NamedWarnings + NamedErrors == StatusNameCount, "one name per success, warning and error code");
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
  // The text takes 32 digits and 4 dashes, 37 bytes with the NUL, which fits RenderBufferSize.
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
  // Fields are not range-checked. Even the largest values, three digits per byte and five for the
  // year, need 23 bytes with the NUL.
  FormatWithArgs(Buffer, RenderBufferSize, 0, "%02d/%02d/%04d  %02d:%02d", (uint32_t)T[offsetof(EFI_TIME, Month)],
                 (uint32_t)T[offsetof(EFI_TIME, Day)], (uint32_t)ReadU16(T + offsetof(EFI_TIME, Year)),
                 (uint32_t)T[offsetof(EFI_TIME, Hour)], (uint32_t)T[offsetof(EFI_TIME, Minute)]);
  return Buffer;
}

const char* RenderStatus(uint64_t Status, char* Buffer) {
  if (Status <= NamedWarnings) {
    return StatusNameTable[Status];
  }
  uint64_t Code = Status & ~StatusErrorBit;
  // Error 5, 0x8000000000000005, gives index 10, "Buffer Too Small". The error bit with code 0 has
  // no name and falls through.
  if ((Status & StatusErrorBit) != 0 && Code >= 1 && Code <= NamedErrors) {
    return StatusNameTable[NamedWarnings + Code];
  }
  // The upper half is dropped, so unnamed error 34 prints as 00000022 without its error bit.
  FormatWithArgs(Buffer, RenderBufferSize, 0, "%08X", (uint32_t)Status);
  return Buffer;
}
