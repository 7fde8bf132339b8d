// Entry point and the ready-to-boot fix-up of the platform data block and ACPI names.
#include "driver/Driver.h"

#include "devicepath/core/Bytes.h"

extern "C" {
EFI_SYSTEM_TABLE* DriverSystemTable;
// Stays 0 until OnReadyToBoot has found the ACPI protocol and finished its pass; after that,
// further signals do nothing.
uint8_t FixupDone;
}

// Only saves the tables and registers OnReadyToBoot, which does the actual work; the status
// returned is that of the registration.
EFI_STATUS EFIAPI DriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  (void)ImageHandle;
  DriverSystemTable = SystemTable;
  // Must be set before the event exists, as the callback makes its own calls through it.
  DriverBootServices = SystemTable->BootServices;
  EFI_EVENT Event;
  return DriverBootServices->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnReadyToBoot, nullptr,
                                           &EfiEventGroupReadyToBootGuid, &Event);
}

// Both pointers must be non-null, and Block must span at least 0x100C1 bytes, because the 4-byte
// source value is read at 0x100BD.
static void FillPlatformDataBlock(uint8_t* Block, const uint8_t* Record) {
  uint32_t Base = ReadU32(Record + RecordBase);
  WriteU32(Block + BlockDerived, ReadU32(Block + BlockDerivedSource) + 29u);
  WriteU32(Block + BlockBase, Base);
  // Each of the five record bytes from 0x14 to 0x18 is an offset added to Base: Base 0x1000 and
  // byte 0x04 store 0x1004. The last word ends at 0x10082, where the word field starts.
  for (uint32_t I = 0; I < 5; I++) {
    WriteU32(Block + BlockBasePlusOffset1 + 4 * I, Base + Record[RecordOffset1 + I]);
  }
  WriteU16(Block + BlockWordField, ReadU16(Record + RecordWordField));
  Block[BlockByteField] = Record[RecordByteField];
}

void EFIAPI OnReadyToBoot(EFI_EVENT Event, void* Context) {
  (void)Event;
  (void)Context;
  if (FixupDone != 0) {
    return;
  }
  void* Interface = nullptr;
  // A null interface cannot be called: treat it as the protocol not being there yet.
  if (EFI_ERROR(DriverBootServices->LocateProtocol(&PlatformAcpiProtocolGuid, nullptr, &Interface)) ||
      Interface == nullptr) {
    // FixupDone is still 0 here, so a later signal tries again.
    return;
  }
  PlatformAcpiProtocol* Acpi = (PlatformAcpiProtocol*)Interface;
  // The stage results carry nothing the driver acts on.
  (void)Acpi->MarkStage(StageBeforeFixup);
  const uint8_t* AcpiData = Acpi->PlatformAcpiData;
  const uint8_t* Record = (const uint8_t*)Acpi->FindSignedRecord(Acpi, ConfigRecordSignature);
  // A missing PlatformAcpiData counts as the switch being off.
  if (Record != nullptr && AcpiData != nullptr && AcpiData[AcpiDataSwitchOffset] != 0) {
    void* DataInterface = nullptr;
    // Without this protocol or its block only the block fill is skipped; the renaming below still
    // runs.
    if (!EFI_ERROR(DriverBootServices->LocateProtocol(&PlatformDataProtocolGuid, nullptr, &DataInterface)) &&
        DataInterface != nullptr) {
      uint8_t* Block = ((PlatformDataProtocol*)DataInterface)->PlatformDataBlock;
      if (Block != nullptr) {
        FillPlatformDataBlock(Block, Record);
      }
    }
    // Lives in this stack frame, so the callback must not keep its address beyond this call.
    RenameContext Renames;
    Renames.ReplaceEc0 = 0;
    Renames.ReplaceM042 = AcpiName("Z009");
    Renames.ReplaceLpc0 = AcpiName("SBRG");
    Renames.ReplaceOkec = AcpiName("OKEC");
    Renames.XQ50Suffix = Acpi->NameCharsForByte(Record[RecordNameByte]);
    (void)Acpi->WalkNamespaceNames(Acpi, &NamespaceWalkGuid, 0, RenameNamespaceName, &Renames);
  }
  (void)Acpi->MarkStage(StageAfterFixup);
  // Set even when the record was missing or the switch was off, so neither is looked at again.
  FixupDone = 1;
}
