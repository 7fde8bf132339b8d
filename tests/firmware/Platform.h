// The check's own platform: substitutes of PlatformAcpiProtocol and
// PlatformDataProtocol with their entries at the platform's offsets, a namespace
// to walk, a data block from the firmware's pool, an "$AC0" record, and a log of
// every call the driver makes on them and on LocateProtocol and CreateEventEx.
#pragma once

#include "driver/PlatformProtocols.h"
#include "uefi/Uefi.h"

enum CallKind : uint32_t {
  CallLocateProtocol,
  CallCreateEventEx,
  CallMarkStage,
  CallNameCharsForByte,
  CallFindSignedRecord,
  CallWalkNamespaceNames,
};

enum ProtocolId : uint32_t { OtherProtocol, AcpiProtocolId, DataProtocolId };

struct CallRecord {
  CallKind Kind;
  uint64_t Value;   // protocol id, stage, byte or signature
  uint64_t Result;  // status, returned value or record address
};

constexpr uint32_t CallLogSize = 64;
constexpr uint32_t NamespaceNameCount = 12;
constexpr uint64_t DataBlockSize = PlatformDataBlockMinSize;

struct WalkRecord {
  uint32_t Calls;
  const void* This;
  uint8_t GuidMatches;
  UINTN Selector;
  uint8_t CallbackGiven;
  uint32_t Context[5];  // the rename context as the walk saw it
  uint32_t NamesPresented;
  uint32_t CallbackReturnedTrue;
};

struct CheckPlatform {
  PlatformAcpiProtocol Acpi;
  PlatformDataProtocol Data;
  uint8_t AcpiData[0x100];
  uint8_t Record[0x20];
  uint8_t RecordPresent;
  uint8_t* Block;     // what the driver may write
  uint8_t* Pristine;  // the block as it was before the signal
  uint8_t Namespace[5 * NamespaceNameCount];
  EFI_HANDLE AcpiHandle;
  EFI_HANDLE DataHandle;
  CallRecord Calls[CallLogSize];
  uint32_t CallCount;
  uint32_t CallsLost;
  WalkRecord Walk;
};

extern CheckPlatform Platform;

// The record's values and what the driver must make of them.
constexpr uint32_t RecordBaseValue = 0xFFFFFF80u;
constexpr uint8_t RecordOffsets[5] = {0x10, 0x20, 0x40, 0x80, 0xFF};
constexpr uint8_t RecordByteValue = 0x5A;
constexpr uint16_t RecordWordValue = 0xBEEF;
constexpr uint8_t RecordNameByteValue = 0x45;
constexpr uint32_t BlockDerivedSourceValue = 0xFFFFFFF0u;
constexpr uint32_t ExpectedNameChars = (uint32_t)'4' | (uint32_t)'5' << 8;

extern const char NamespaceBefore[NamespaceNameCount][5];
extern const char NamespaceAfter[NamespaceNameCount][5];

// Allocates the data block and its copy; false when the pool has no room.
bool PlatformInit(EFI_BOOT_SERVICES* BootServices);
// Fresh contents for a scenario: switch byte, record present or not, the block
// refilled, the names as before any rename, the log and the walk record cleared.
void PlatformReset(uint8_t Switch, bool RecordPresent);
void ClearCalls();

EFI_STATUS InstallAcpiProtocol();
EFI_STATUS UninstallAcpiProtocol();
EFI_STATUS InstallDataProtocol();
EFI_STATUS UninstallDataProtocol();

// Routes LocateProtocol and CreateEventEx through recorders; Unhook restores them.
void HookBootServices();
void UnhookBootServices();

uint8_t* NamespaceName(uint32_t Index);
const char* ProtocolName(uint64_t Id);
