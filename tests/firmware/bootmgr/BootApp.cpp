// FIRST.EFI and SECOND.EFI, the applications the boot-manager scenario boots: each
// prints its name and where the firmware loaded it from, through the library's
// printer, then ends QEMU, on x86-64 with its own code, so that the runner knows
// which one ran (on AArch64 the console's lines alone tell). BOOT_APP (1 or 2) picks
// which of the two this build is.
#include "devicepath/core/BootServices.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "path/PathUtilities.h"
#include "tests/firmware/Console.h"
#include "uefi/DevicePathProtocols.h"
#include "uefi/LoadedImage.h"

#if BOOT_APP == 1
static const char AppName[] = "FIRST.EFI";
static constexpr uint8_t ExitCode = 0x10;
#elif BOOT_APP == 2
static const char AppName[] = "SECOND.EFI";
static constexpr uint8_t ExitCode = 0x20;
#else
#error "BOOT_APP is 1 (FIRST.EFI) or 2 (SECOND.EFI)"
#endif

#if defined(__x86_64__)
// QEMU's isa-debug-exit device ends the machine with status (Code << 1) | 1.
static void LeaveQemu(EFI_SYSTEM_TABLE*, uint8_t Code) {
  asm volatile("outb %0, %1" : : "a"(Code), "Nd"((uint16_t)0xF4));
}
#else
static void LeaveQemu(EFI_SYSTEM_TABLE* SystemTable, uint8_t) { FirmwareShutdown(SystemTable); }
#endif

// One line "NAME: What TEXT", the path as the library prints it, or why it cannot be.
static void PrintPath(const char* What, const EFI_DEVICE_PATH_PROTOCOL* Path, EFI_STATUS Found) {
  Line Text{};
  Text.Put(AppName).Put(": ").Put(What).Put(" ");
  uint64_t Size = GetDevicePathSize(Path);
  CHAR16* Printed = nullptr;
  if (EFI_ERROR(Found) || Path == nullptr) {
    Text.Put("(none: ").PutHex(Found, 1).Put(")");
  } else if (Size == 0) {
    Text.Put("(malformed)");
  } else if (EFI_STATUS Status = DevicePathToText(Path, Size, 0, 1, &Printed, nullptr); EFI_ERROR(Status)) {
    Text.Put("(not printed: ").PutHex(Status, 1).Put(")");
  } else {
    Text.PutEscaped(Printed);
  }
  ConsoleWrite(Text);
  PoolFree(Printed);
}

extern "C" EFI_STATUS EFIAPI BootAppEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  EFI_BOOT_SERVICES* BootServices = SystemTable->BootServices;
  ConsoleInit(SystemTable);
  DriverBootServices = BootServices;

  Line Start{};
#if defined(__x86_64__)
  Start.Put(AppName).Put(": started, leaving QEMU with code ").PutHex(ExitCode, 2);
#else
  Start.Put(AppName).Put(": started, leaving QEMU through the firmware's shutdown");
#endif
  ConsoleWrite(Start);

  void* Interface = nullptr;
  EFI_STATUS Status = BootServices->HandleProtocol(ImageHandle, &EfiLoadedImageProtocolGuid, &Interface);
  const EFI_LOADED_IMAGE_PROTOCOL* Loaded = EFI_ERROR(Status) ? nullptr : (const EFI_LOADED_IMAGE_PROTOCOL*)Interface;
  void* Device = nullptr;
  EFI_STATUS DeviceStatus =
      Loaded == nullptr ? Status
                        : BootServices->HandleProtocol(Loaded->DeviceHandle, &EfiDevicePathProtocolGuid, &Device);
  PrintPath("device", EFI_ERROR(DeviceStatus) ? nullptr : (const EFI_DEVICE_PATH_PROTOCOL*)Device, DeviceStatus);
  PrintPath("file", Loaded == nullptr ? nullptr : Loaded->FilePath, Status);

  LeaveQemu(SystemTable, ExitCode);
  return EFI_SUCCESS;
}
