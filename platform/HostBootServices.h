// Host stand-in for the firmware's boot services: a malloc-backed pool that counts
// live blocks and can fail a chosen allocation, and recording fakes of the event
// and protocol services the driver calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uefi/Uefi.h"

// Points DriverBootServices and DriverSystemTable at the host tables.
void HostInstallBootServices();
EFI_BOOT_SERVICES* HostBootServices();
EFI_SYSTEM_TABLE* HostSystemTable();
// The same, with a pool that is plain malloc and free, for a program rather than the
// tests, without the counting and poisoning of every block, which slow a run of many paths.
void HostInstallPlainBootServices();

// Pool accounting.
uint64_t HostPoolLiveBlocks();
uint64_t HostPoolAllocations();
uint64_t HostPoolLiveBytes();
uint64_t HostPoolPeakBytes();
void HostPoolResetPeak();
// The Nth allocation from now (1 = the next) fails; 0 turns failure off.
void HostPoolFailAt(uint64_t N);
// True once the armed failure has been handed out.
bool HostPoolFailureHit();
bool HostPoolOwns(const void* Block);
// The size a live block was allocated with; 0 for a block the pool did not give out.
uint64_t HostPoolBlockSize(const void* Block);
// Status a successful allocation returns (EFI_SUCCESS unless a test sets a warning).
void HostPoolSetSuccessStatus(EFI_STATUS Status);

// Protocols that the LocateProtocol fake finds.
void HostRegisterProtocol(const EFI_GUID& Guid, void* Interface);
void HostUnregisterProtocol(const EFI_GUID& Guid);
void HostClearProtocols();
// Status LocateProtocol returns for a registered protocol, which it still hands out:
// a warning must count as found, an error must not be trusted.
void HostSetProtocolStatus(const EFI_GUID& Guid, EFI_STATUS Status);

struct HostInstalledInterface {
  EFI_GUID Guid;
  void* Interface;
};

struct HostServiceCall {
  std::string Service;  // "CreateEventEx", "LocateProtocol" or "InstallMultipleProtocolInterfaces"
  EFI_GUID Guid;        // event group or protocol
  uint32_t Type;
  EFI_TPL NotifyTpl;
  EFI_EVENT_NOTIFY NotifyFunction;
  const void* NotifyContext;
  void* Registration;
  EFI_STATUS Result;
  // The driver-wide table pointers as they stood when the call was made.
  EFI_SYSTEM_TABLE* DriverSystemTableAtCall;
  EFI_BOOT_SERVICES* DriverBootServicesAtCall;
  bool EventOutGiven;
  // InstallMultipleProtocolInterfaces: the handle it was given, the handle it left in
  // *Handle, and the GUID and interface pairs before the terminating null.
  EFI_HANDLE HandleGiven;
  EFI_HANDLE HandleSet;
  std::vector<HostInstalledInterface> Installed;
};
std::vector<HostServiceCall>& HostServiceCalls();
// Status CreateEventEx returns next (success by default).
void HostSetCreateEventResult(EFI_STATUS Status);
// Status InstallMultipleProtocolInterfaces returns next (success by default). On
// success a null *Handle becomes a new handle and every interface is registered,
// so that LocateProtocol finds it; on an error nothing is installed.
void HostSetInstallResult(EFI_STATUS Status);
