// Driver entry point, the once-only ready-to-boot notification and the rename callback.
#pragma once

#include "devicepath/core/BootServices.h"
#include "driver/PlatformProtocols.h"
#include "uefi/Uefi.h"

extern "C" {
extern EFI_SYSTEM_TABLE* DriverSystemTable;
extern uint8_t FixupDone;

[[nodiscard]] EFI_STATUS EFIAPI DriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable);
}

void EFIAPI OnReadyToBoot(EFI_EVENT Event, void* Context);
BOOLEAN EFIAPI RenameNamespaceName(UINTN Unused, uint8_t* Name, void* Context);
