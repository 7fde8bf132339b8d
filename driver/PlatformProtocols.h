// The two platform protocols the driver calls, with their entries at the offsets
// the platform publishes them, and the namespace rename context.
#pragma once

#include "uefi/Uefi.h"

struct PlatformAcpiProtocol;

// Called once per four-character name; returns FALSE to let the walk go on.
typedef BOOLEAN(EFIAPI* NamespaceNameCallback)(UINTN Unused, uint8_t* Name, void* Context);

typedef UINTN(EFIAPI* PlatformMarkStage)(UINTN Stage);
typedef uint32_t(EFIAPI* PlatformNameCharsForByte)(uint8_t Value);
typedef void*(EFIAPI* PlatformFindSignedRecord)(PlatformAcpiProtocol* This, uint32_t Signature);
typedef UINTN(EFIAPI* PlatformWalkNamespaceNames)(PlatformAcpiProtocol* This, const EFI_GUID* Namespace, UINTN Selector,
                                                  NamespaceNameCallback Callback, void* Context);

struct PlatformAcpiProtocol {
  void* Reserved0;
  uint8_t* PlatformAcpiData;
  uint8_t Reserved1[0x240 - 0x010];
  PlatformMarkStage MarkStage;
  uint8_t Reserved2[0x288 - 0x248];
  PlatformNameCharsForByte NameCharsForByte;
  uint8_t Reserved3[0x388 - 0x290];
  PlatformFindSignedRecord FindSignedRecord;
  uint8_t Reserved4[0x3D8 - 0x390];
  PlatformWalkNamespaceNames WalkNamespaceNames;
};
static_assert(offsetof(PlatformAcpiProtocol, PlatformAcpiData) == 0x008, "PlatformAcpiData offset");
static_assert(offsetof(PlatformAcpiProtocol, MarkStage) == 0x240, "MarkStage offset");
static_assert(offsetof(PlatformAcpiProtocol, NameCharsForByte) == 0x288, "NameCharsForByte offset");
static_assert(offsetof(PlatformAcpiProtocol, FindSignedRecord) == 0x388, "FindSignedRecord offset");
static_assert(offsetof(PlatformAcpiProtocol, WalkNamespaceNames) == 0x3D8, "WalkNamespaceNames offset");

struct PlatformDataProtocol {
  void* Reserved0;
  uint8_t* PlatformDataBlock;
};
static_assert(offsetof(PlatformDataProtocol, PlatformDataBlock) == 0x008, "PlatformDataBlock offset");

// {3724CF01-00C2-9762-11B3-0EA8AA897200}
inline constexpr EFI_GUID PlatformAcpiProtocolGuid = {
    0x3724CF01, 0x00C2, 0x9762, {0x11, 0xB3, 0x0E, 0xA8, 0xAA, 0x89, 0x72, 0x00}};
// {DB4A79AC-87BA-4625-6A9E-FEBF9D6D95EB}
inline constexpr EFI_GUID PlatformDataProtocolGuid = {
    0xDB4A79AC, 0x87BA, 0x4625, {0x6A, 0x9E, 0xFE, 0xBF, 0x9D, 0x6D, 0x95, 0xEB}};
// {7B95E3E3-9E63-4E85-8AA8-6BD40995B050}
inline constexpr EFI_GUID NamespaceWalkGuid = {
    0x7B95E3E3, 0x9E63, 0x4E85, {0x8A, 0xA8, 0x6B, 0xD4, 0x09, 0x95, 0xB0, 0x50}};

// Four ASCII characters as the walk presents them: first character in the lowest byte.
__attribute__((always_inline)) constexpr uint32_t AcpiName(const char (&Text)[5]) {
  return (uint32_t)(uint8_t)Text[0] | (uint32_t)(uint8_t)Text[1] << 8 | (uint32_t)(uint8_t)Text[2] << 16 |
         (uint32_t)(uint8_t)Text[3] << 24;
}

constexpr uint32_t ConfigRecordSignature = AcpiName("$AC0");

// Offsets of the "$AC0" record fields the driver reads.
enum : uint32_t {
  RecordBase = 0x10,
  RecordOffset1 = 0x14,
  RecordOffset5 = 0x18,
  RecordByteField = 0x19,
  RecordWordField = 0x1A,
  RecordNameByte = 0x1C,
};

// Offsets in the platform data block.
enum : uint32_t {
  BlockDerived = 0x10066,
  BlockBase = 0x1006A,
  BlockBasePlusOffset1 = 0x1006E,
  BlockWordField = 0x10082,
  BlockByteField = 0x10084,
  BlockDerivedSource = 0x100BD,
  PlatformDataBlockMinSize = 0x100C1,
};

constexpr uint32_t AcpiDataSwitchOffset = 0x78;
constexpr UINTN StageBeforeFixup = 74;
constexpr UINTN StageAfterFixup = 75;

struct RenameContext {
  uint32_t ReplaceEc0;
  uint32_t ReplaceM042;
  uint32_t ReplaceLpc0;
  uint32_t ReplaceOkec;
  uint32_t XQ50Suffix;
};
static_assert(sizeof(RenameContext) == 20, "RenameContext is five 32-bit words");
