// The formatted print engine: UTF-16 or 8-bit format and output, count-only mode,
// width, precision, fill, digit grouping, and GUID, time and status conversions.
#pragma once

#include <stdarg.h>

#include "uefi/Uefi.h"

enum : uint64_t {
  PF_LEFT_ALIGN = 0x0001,
  PF_PLUS_SIGN = 0x0002,
  PF_BLANK_SIGN = 0x0004,
  PF_GROUP_DIGITS = 0x0008,
  PF_ARG_64 = 0x0010,
  PF_ZERO_FILL = 0x0020,
  PF_WIDE_OUTPUT = 0x0040,
  PF_HEX = 0x0080,
  PF_WIDE_FORMAT = 0x0100,
  PF_WIDTH_GIVEN = 0x0200,
  PF_WIDE_TEXT = 0x0400,
  PF_PRECISION_GIVEN = 0x0800,
  PF_REVERSED_DIGITS = 0x1000,
  PF_COUNT_ONLY = 0x2000,
  PF_UNSIGNED = 0x4000,
};

// Output size is in characters, NUL included; the result excludes the NUL.
uint64_t FormatToBuffer(void* Output, uint64_t Size, uint64_t Flags, const void* Format, va_list Args);
uint64_t FormatWithArgs(void* Output, uint64_t Size, uint64_t Flags, const void* Format, ...);
// Size in bytes; UTF-16 format and output.
uint64_t FormatWide(CHAR16* Output, uint64_t SizeInBytes, const CHAR16* Format, ...);
uint8_t* FillChars(uint8_t* Position, uint8_t* Limit, int64_t Count, uint16_t Char, uint64_t CharSize);

// The status names in code order: success, warnings 1 to 5, errors 1 to 33.
constexpr int StatusNameCount = 39;
extern const char* const StatusNameTable[StatusNameCount];
