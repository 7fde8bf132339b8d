// EFI_LOAD_OPTION, the data of a Boot####, Driver####, SysPrep#### or
// PlatformRecovery#### variable: Attributes (4 bytes), FilePathListLength (2), the
// description as NUL-terminated UTF-16, the path list, then optional data to the end.
// Its one encoder and decoder, for the tool, the C API and the firmware's applications.
#pragma once

#include <stdint.h>

#include "devicepath/core/Bytes.h"
#include "uefi/Uefi.h"

// The attribute bits.
constexpr uint32_t LoadOptionActive = 0x00000001;
constexpr uint32_t LoadOptionForceReconnect = 0x00000002;
constexpr uint32_t LoadOptionHidden = 0x00000008;
constexpr uint32_t LoadOptionCategory = 0x00001F00;
constexpr uint32_t LoadOptionCategoryApp = 0x00000100;

// Where the description starts, after Attributes and FilePathListLength.
constexpr uint64_t LoadOptionDescriptionOffset = 6;

// What stops a load option's layout from being read, in the order it is checked.
enum class LoadOptionFault : uint8_t {
  None,
  Truncated,                // shorter than Attributes and FilePathListLength
  DescriptionUnterminated,  // no NUL unit before the end
  PathListPastEnd,          // FilePathListLength runs past the end
  PathListEmpty,            // FilePathListLength is 0
};

// The fields of a load option and where its parts lie in its bytes. After a fault,
// what was read before it is filled in: Attributes and FilePathListLength after any
// fault but Truncated, DescriptionUnits (the units present) after
// DescriptionUnterminated.
struct LoadOptionLayout {
  uint32_t Attributes;
  uint16_t FilePathListLength;
  uint64_t DescriptionUnits;  // UTF-16 units before the NUL
  uint64_t FilePathListOffset;
  uint64_t OptionalDataOffset;
  uint64_t OptionalDataSize;
};

// Reads the layout of Size bytes; the device paths in the list are the caller's to
// check, as the path library does.
LoadOptionFault ReadLoadOption(const uint8_t* Data, uint64_t Size, LoadOptionLayout* Layout);

// Unit I of the description (I below DescriptionUnits).
inline CHAR16 LoadOptionDescriptionUnit(const uint8_t* Data, uint64_t I) {
  return (CHAR16)ReadU16(Data + LoadOptionDescriptionOffset + 2 * I);
}

// The size of a load option with these parts; 0 when the path list is longer than
// FilePathListLength holds or the total does not fit 64 bits.
uint64_t LoadOptionSize(uint64_t DescriptionUnits, uint64_t FilePathListSize, uint64_t OptionalDataSize);

// Writes the load option into Out, which holds LoadOptionSize(...) bytes: the
// description's units and a NUL after them, the list, the optional data.
void WriteLoadOption(uint8_t* Out, uint32_t Attributes, const CHAR16* Description, uint64_t DescriptionUnits,
                     const uint8_t* FilePathList, uint16_t FilePathListSize, const uint8_t* OptionalData,
                     uint64_t OptionalDataSize);
