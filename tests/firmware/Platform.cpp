// The substitutes of the two platform protocols and the call recorders.
#include "tests/firmware/Platform.h"

// Plays the platform's part for the driver and logs what it was asked. PlatformInit comes first:
// it keeps the boot services table that later functions call through and allocates the two blocks
// that PlatformReset fills. The protocol entries answer from the one global below and append to
// its call log, as do the two hooked boot services, which pass their calls on to the firmware.
// PlatformReset renews contents for a scenario but touches neither installed protocols nor hooks.
CheckPlatform Platform;

const char NamespaceBefore[NamespaceNameCount][5] = {
    "_SB_", "PCI0", "M042", "LPC0", "EC0_", "OKEC", "XQ50", "xq50", "M042", "Z009", "SBRG", "M043",
};
const char NamespaceAfter[NamespaceNameCount][5] = {
    "_SB_", "PCI0", "Z009", "SBRG", "EC0_", "OKEC", "_Q45", "xq50", "Z009", "Z009", "SBRG", "M043",
};

static EFI_BOOT_SERVICES* BootServices;
// Hold the firmware's own entries from HookBootServices on; the recorders forward through them.
static decltype(EFI_BOOT_SERVICES::LocateProtocol) FirmwareLocateProtocol;
static decltype(EFI_BOOT_SERVICES::CreateEventEx) FirmwareCreateEventEx;

static bool SameGuid(const EFI_GUID* A, const EFI_GUID* B) {
  const uint8_t* X = (const uint8_t*)A;
  const uint8_t* Y = (const uint8_t*)B;
  for (uint32_t I = 0; I < sizeof(EFI_GUID); I++) {
    if (X[I] != Y[I]) {
      return false;
    }
  }
  return true;
}

static void Record(CallKind Kind, uint64_t Value, uint64_t Result) {
  // A full log counts the loss instead of overrunning the array, so a check can tell a truncated
  // log from a complete one.
  if (Platform.CallCount == CallLogSize) {
    Platform.CallsLost++;
    return;
  }
  Platform.Calls[Platform.CallCount++] = CallRecord{Kind, Value, Result};
}

static UINTN EFIAPI MarkStage(UINTN Stage) {
  Record(CallMarkStage, Stage, 0);
  return 0;
}

static uint32_t EFIAPI NameCharsForByte(uint8_t Value) {
  static const char Digits[] = "0123456789ABCDEF";
  // The high digit goes into the low byte, so the characters stand in reading order in memory:
  // 0x45 gives '4' | '5' << 8 = 0x3534.
  uint32_t Chars = (uint32_t)(uint8_t)Digits[Value >> 4] | (uint32_t)(uint8_t)Digits[Value & 0xF] << 8;
  Record(CallNameCharsForByte, Value, Chars);
  return Chars;
}

static void* EFIAPI FindSignedRecord(PlatformAcpiProtocol* This, uint32_t Signature) {
  void* Found = nullptr;
  if (This == &Platform.Acpi && Signature == ConfigRecordSignature && Platform.RecordPresent) {
    Found = Platform.Record;
  }
  // Misses are logged too, with a Result of 0.
  Record(CallFindSignedRecord, Signature, (uint64_t)(UINTN)Found);
  return Found;
}

static UINTN EFIAPI WalkNamespaceNames(PlatformAcpiProtocol* This, const EFI_GUID* Namespace, UINTN Selector,
                                       NamespaceNameCallback Callback, void* Context) {
  // Logged before the callback runs, so calls made from inside the walk follow it in the log.
  Record(CallWalkNamespaceNames, Selector, 0);
  WalkRecord& Walk = Platform.Walk;
  Walk.Calls++;
  Walk.This = This;
  Walk.GuidMatches = Namespace != nullptr && SameGuid(Namespace, &NamespaceWalkGuid);
  Walk.Selector = Selector;
  Walk.CallbackGiven = Callback != nullptr;
  // Copied before the first callback, which might change it. A non-null Context must hold at least
  // five 32-bit words.
  if (Context != nullptr) {
    const uint32_t* Words = (const uint32_t*)Context;
    for (uint32_t I = 0; I < 5; I++) {
      Walk.Context[I] = Words[I];
    }
  }
  if (Callback == nullptr || !Walk.GuidMatches) {
    return 0;
  }
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    Walk.NamesPresented++;
    // The callback gets a pointer into Platform.Namespace and can rename in place. A nonzero
    // return is counted but does not end the walk.
    if (Callback(I, NamespaceName(I), Context) != 0) {
      Walk.CallbackReturnedTrue++;
    }
  }
  return 0;
}

static EFI_STATUS EFIAPI RecordingLocateProtocol(const EFI_GUID* Protocol, void* Registration, void** Interface) {
  // The firmware answers first, so the log holds the real status and the caller sees an unchanged
  // result.
  EFI_STATUS Status = FirmwareLocateProtocol(Protocol, Registration, Interface);
  uint64_t Id = OtherProtocol;
  if (Protocol != nullptr && SameGuid(Protocol, &PlatformAcpiProtocolGuid)) {
    Id = AcpiProtocolId;
  } else if (Protocol != nullptr && SameGuid(Protocol, &PlatformDataProtocolGuid)) {
    Id = DataProtocolId;
  }
  Record(CallLocateProtocol, Id, Status);
  return Status;
}

// Value: the type, TPL and whether the group is ready-to-boot, packed for one comparison.
static EFI_STATUS EFIAPI RecordingCreateEventEx(uint32_t Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                                const void* NotifyContext, const EFI_GUID* EventGroup,
                                                EFI_EVENT* Event) {
  EFI_STATUS Status = FirmwareCreateEventEx(Type, NotifyTpl, NotifyFunction, NotifyContext, EventGroup, Event);
  uint64_t ReadyToBoot = EventGroup != nullptr && SameGuid(EventGroup, &EfiEventGroupReadyToBootGuid);
  // Bits 0 to 31 hold the type, the TPL starts at bit 32, and three flags sit at bits 40 to 42.
  // Type 0x200 at TPL 8 for ready-to-boot, with a function and no context, gives 0x30800000200. A
  // TPL of 256 or more would run into the flags.
  uint64_t Shape = (uint64_t)Type | (uint64_t)NotifyTpl << 32 | ReadyToBoot << 40 |
                   (uint64_t)(NotifyFunction != nullptr) << 41 | (uint64_t)(NotifyContext != nullptr) << 42;
  Record(CallCreateEventEx, Shape, Status);
  return Status;
}

static void UpdateTableCrc() {
  // The header's checksum is defined with its own field as zero, so the field is cleared before
  // the calculation. It stays 0 if the calculation fails.
  BootServices->Hdr.CRC32 = 0;
  uint32_t Crc = 0;
  if (!EFI_ERROR(BootServices->CalculateCrc32(BootServices, BootServices->Hdr.HeaderSize, &Crc))) {
    BootServices->Hdr.CRC32 = Crc;
  }
}

// Needs PlatformInit, and an Unhook before the next Hook: hooking twice would save the recorders
// as the firmware's entries, and they would then call themselves without end.
void HookBootServices() {
  FirmwareLocateProtocol = BootServices->LocateProtocol;
  FirmwareCreateEventEx = BootServices->CreateEventEx;
  BootServices->LocateProtocol = RecordingLocateProtocol;
  BootServices->CreateEventEx = RecordingCreateEventEx;
  UpdateTableCrc();
}

void UnhookBootServices() {
  BootServices->LocateProtocol = FirmwareLocateProtocol;
  BootServices->CreateEventEx = FirmwareCreateEventEx;
  UpdateTableCrc();
}

bool PlatformInit(EFI_BOOT_SERVICES* Services) {
  BootServices = Services;
  void* Block = nullptr;
  void* Pristine = nullptr;
  if (EFI_ERROR(BootServices->AllocatePool(EfiBootServicesData, DataBlockSize, &Block))) {
    return false;
  }
  if (EFI_ERROR(BootServices->AllocatePool(EfiBootServicesData, DataBlockSize, &Pristine))) {
    (void)BootServices->FreePool(Block);  // nothing to do if that fails too
    return false;
  }
  // Stored only once both allocations have succeeded.
  Platform.Block = (uint8_t*)Block;
  Platform.Pristine = (uint8_t*)Pristine;
  Platform.Acpi.PlatformAcpiData = Platform.AcpiData;
  Platform.Acpi.MarkStage = MarkStage;
  Platform.Acpi.NameCharsForByte = NameCharsForByte;
  Platform.Acpi.FindSignedRecord = FindSignedRecord;
  Platform.Acpi.WalkNamespaceNames = WalkNamespaceNames;
  Platform.Data.PlatformDataBlock = Platform.Block;
  return true;
}

static void PutU32(uint8_t* P, uint32_t V) {
  // Byte by byte and low byte first, so P needs no alignment: 0xFFFFFF80 becomes 80 FF FF FF.
  for (uint32_t I = 0; I < 4; I++) {
    P[I] = (uint8_t)(V >> (8 * I));
  }
}

void PlatformReset(uint8_t Switch, bool RecordPresent) {
  for (uint32_t I = 0; I < sizeof(Platform.AcpiData); I++) {
    Platform.AcpiData[I] = (uint8_t)(0xC0 + I);
  }
  // Must follow the fill above, which would overwrite the switch.
  Platform.AcpiData[AcpiDataSwitchOffset] = Switch;

  for (uint32_t I = 0; I < sizeof(Platform.Record); I++) {
    Platform.Record[I] = (uint8_t)(0x90 + I);
  }
  PutU32(Platform.Record, ConfigRecordSignature);
  PutU32(Platform.Record + RecordBase, RecordBaseValue);
  // The five offsets occupy consecutive bytes from RecordOffset1 on.
  for (uint32_t I = 0; I < 5; I++) {
    Platform.Record[RecordOffset1 + I] = RecordOffsets[I];
  }
  Platform.Record[RecordByteField] = RecordByteValue;
  Platform.Record[RecordWordField] = (uint8_t)RecordWordValue;
  Platform.Record[RecordWordField + 1] = (uint8_t)(RecordWordValue >> 8);
  Platform.Record[RecordNameByte] = RecordNameByteValue;
  Platform.RecordPresent = RecordPresent;

  // A pattern that no field value repeats, so a stray write shows.
  for (uint64_t I = 0; I < DataBlockSize; I++) {
    Platform.Block[I] = (uint8_t)(I * 7 + 0x3B);
  }
  PutU32(Platform.Block + BlockDerivedSource, BlockDerivedSourceValue);
  // Copied after the derived source is in place, so a later difference from Pristine is a write
  // made since the reset.
  for (uint64_t I = 0; I < DataBlockSize; I++) {
    Platform.Pristine[I] = Platform.Block[I];
  }

  // Each name follows a one-byte opcode, so the names sit at odd addresses.
  for (uint32_t I = 0; I < NamespaceNameCount; I++) {
    Platform.Namespace[5 * I] = 0x08;
    for (uint32_t J = 0; J < 4; J++) {
      Platform.Namespace[5 * I + 1 + J] = (uint8_t)NamespaceBefore[I][J];
    }
  }
  Platform.Walk = WalkRecord{};
  ClearCalls();
}

void ClearCalls() {
  Platform.CallCount = 0;
  Platform.CallsLost = 0;
}

EFI_STATUS InstallAcpiProtocol() {
  // A null handle asks the firmware to create a new one, which the uninstall then needs.
  Platform.AcpiHandle = nullptr;
  return BootServices->InstallProtocolInterface(&Platform.AcpiHandle, &PlatformAcpiProtocolGuid, EFI_NATIVE_INTERFACE,
                                                &Platform.Acpi);
}

EFI_STATUS UninstallAcpiProtocol() {
  EFI_STATUS Status =
      BootServices->UninstallProtocolInterface(Platform.AcpiHandle, &PlatformAcpiProtocolGuid, &Platform.Acpi);
  Platform.AcpiHandle = nullptr;
  return Status;
}

EFI_STATUS InstallDataProtocol() {
  Platform.DataHandle = nullptr;
  return BootServices->InstallProtocolInterface(&Platform.DataHandle, &PlatformDataProtocolGuid, EFI_NATIVE_INTERFACE,
                                                &Platform.Data);
}

EFI_STATUS UninstallDataProtocol() {
  EFI_STATUS Status =
      BootServices->UninstallProtocolInterface(Platform.DataHandle, &PlatformDataProtocolGuid, &Platform.Data);
  Platform.DataHandle = nullptr;
  return Status;
}

// Skips the opcode: index 2 starts at byte 11. Index must be below NamespaceNameCount, and the
// four characters have no terminator.
uint8_t* NamespaceName(uint32_t Index) { return Platform.Namespace + 5 * Index + 1; }

const char* ProtocolName(uint64_t Id) {
  return Id == AcpiProtocolId   ? "PlatformAcpiProtocol"
         : Id == DataProtocolId ? "PlatformDataProtocol"
                                : "another protocol";
}
