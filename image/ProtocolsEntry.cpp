// Entry point of DevicePathProtocols.efi: stores the tables as DriverEntry does, then
// publishes the three device-path protocols on a new handle.
#include "driver/Driver.h"
#include "path/DevicePathProtocols.h"

extern "C" EFI_STATUS EFIAPI DevicePathProtocolsEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  (void)ImageHandle;
  DriverSystemTable = SystemTable;
  DriverBootServices = SystemTable->BootServices;
  EFI_HANDLE Handle = nullptr;
  return InstallDevicePathProtocols(DriverBootServices, &Handle);
}
