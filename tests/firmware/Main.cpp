// Entry of the firmware check application.
#include "driver/Driver.h"
#include "tests/firmware/Checks.h"
#include "tests/firmware/Console.h"

// U-Boot starts images with SSE switched off. Every image here, this one and the two
// it loads, is compiled to general registers only, so this runs as firmware hands
// it over: the check is also the proof that the images need no SSE.
// QEMU's isa-debug-exit device ends the machine with status (Code << 1) | 1.
static void LeaveQemu(uint8_t Code) { asm volatile("outb %0, %1" : : "a"(Code), "Nd"((uint16_t)0xF4)); }

constexpr uint8_t PassCode = 0x00;
constexpr uint8_t FailCode = 0x01;

extern "C" EFI_STATUS EFIAPI CheckEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE* SystemTable) {
  EFI_BOOT_SERVICES* BootServices = SystemTable->BootServices;
  // The firmware's watchdog would reset the machine under a slow emulator.
  (void)BootServices->SetWatchdogTimer(0, 0, 0, nullptr);
  ConsoleInit(SystemTable);
  // The library linked into this application allocates through its own copy.
  DriverSystemTable = SystemTable;
  DriverBootServices = BootServices;

  Line Start{};
  Start.Put("firmware check: U-Boot UEFI, driver image of ").PutDec(DriverImageSize).Put(" bytes, protocols image of ");
  Start.PutDec(ProtocolsImageSize).Put(" bytes");
  ConsoleWrite(Start);
  RunDriverChecks(ImageHandle, BootServices);
  RunLibraryChecks();
  RunProtocolChecks(ImageHandle, BootServices);

  Line Last{};
  Last.Put("firmware check: ").PutDec(PassedCount()).Put(" passed, ").PutDec(FailedCount()).Put(" failed");
  ConsoleWrite(Last);
  bool Passed = FailedCount() == 0 && PassedCount() != 0;
  LeaveQemu(Passed ? PassCode : FailCode);
  return Passed ? EFI_SUCCESS : EFI_ABORTED;
}
