// The hex digits and the order of a GUID's text, shared by the engine's conversions
// and the node printers.
#pragma once

#include <stdint.h>

// Hexadecimal output is upper case everywhere.
inline constexpr char DigitChars[] = "0123456789ABCDEF";

// The 16 stored bytes of a GUID in the order its text shows them, GuidDash where the
// text has a '-': Data1, Data2 and Data3 are little-endian numbers, so their bytes are
// shown last first; Data4 is eight bytes as they stand.
constexpr uint8_t GuidDash = 0xFF;
inline constexpr uint8_t GuidTextOrder[] = {3,        2, 1, 0,        GuidDash, 5,  4,  GuidDash, 7,  6,
                                            GuidDash, 8, 9, GuidDash, 10,       11, 12, 13,       14, 15};
