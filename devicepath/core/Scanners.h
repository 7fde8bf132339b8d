// Text readers shared by the node parsers: numbers, hex bytes, GUIDs, IP addresses,
// parameter splitting, and the bounded length functions the print engine also uses.
#pragma once

#include "devicepath/core/ParamReaders.h"
#include "uefi/Uefi.h"

uint8_t HexCharValue(CHAR16 Char);
bool IsHexDigit(CHAR16 Char);
bool IsDecimalDigit(CHAR16 Char);

uint64_t BoundedTextLength(const CHAR16* Text, uint64_t Maximum);
uint64_t AsciiTextLength(const char* Text);

[[nodiscard]] EFI_STATUS DecTextToUintn(const CHAR16* Text, const CHAR16** End, uint64_t* Value);
[[nodiscard]] EFI_STATUS HexTextToUintn(const CHAR16* Text, const CHAR16** End, uint64_t* Value);
uint64_t HexTextToU64(const CHAR16* Text);
uint64_t NumberFromText(const CHAR16* Text);
void Number64FromText(const CHAR16* Text, uint64_t* Value);

[[nodiscard]] EFI_STATUS HexTextToBytes(const CHAR16* Text, uint64_t Count, uint8_t* Buffer, uint64_t Size);
// A GUID's text, 8-4-4-4-12 hex digits, is this long; any text after it is not read.
constexpr uint64_t GuidTextLength = 36;
[[nodiscard]] EFI_STATUS TextToGuid(const CHAR16* Text, EFI_GUID* Guid);
[[nodiscard]] EFI_STATUS TextToIpv4(const CHAR16* Text, uint8_t* Address);
[[nodiscard]] EFI_STATUS TextToIpv6(const CHAR16* Text, uint8_t* Address);

// Cuts the next comma-separated parameter out of *Position in place; never null.
CHAR16* NextParam(CHAR16** Position);
#if !DP_FOR_SIZE
// The host library's one-pass forms: NextParam and TextToGuid, true when the parameter
// starts with a GUID, then in *Guid; NextNumberParam (ParamReaders.h).
bool NextGuidParam(CHAR16** Position, EFI_GUID* Guid);
#endif

// Whole-text comparison, case-sensitive; the parsers' word tables use it.
bool TextEquals(const CHAR16* A, const CHAR16* B);
