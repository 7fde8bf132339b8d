// Callgrind counting for the figure programs: run them under
//   valgrind --tool=callgrind --collect-atstart=no
// and only the code inside a MeasuredRegion is counted. The host's pool service
// (malloc and its accounting) is left uncounted, and what is left of the two
// Uncounted wrappers (their calling-convention switch) bench/report subtracts by
// name: on firmware the pool is the firmware's own code. Outside callgrind the
// requests cost a few instructions and do nothing.
#pragma once

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <cstdlib>

#include "driver/Driver.h"
#include "platform/HostBootServices.h"

inline bool MeasuringNow = false;
inline EFI_BOOT_SERVICES MeasuredServices;

inline EFI_STATUS EFIAPI UncountedAllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, void** Buffer) {
  if (!MeasuringNow) {
    return HostBootServices()->AllocatePool(PoolType, Size, Buffer);
  }
  CALLGRIND_TOGGLE_COLLECT;
  EFI_STATUS Status = HostBootServices()->AllocatePool(PoolType, Size, Buffer);
  CALLGRIND_TOGGLE_COLLECT;
  return Status;
}

inline EFI_STATUS EFIAPI UncountedFreePool(void* Buffer) {
  if (!MeasuringNow) {
    return HostBootServices()->FreePool(Buffer);
  }
  CALLGRIND_TOGGLE_COLLECT;
  EFI_STATUS Status = HostBootServices()->FreePool(Buffer);
  CALLGRIND_TOGGLE_COLLECT;
  return Status;
}

// The host boot services, with the two pool entries routed through the above.
inline void InstallMeasuredBootServices() {
  HostInstallBootServices();
  MeasuredServices = *HostBootServices();
  MeasuredServices.AllocatePool = UncountedAllocatePool;
  MeasuredServices.FreePool = UncountedFreePool;
  DriverBootServices = &MeasuredServices;
}

// A pool that is malloc and free alone, counted with the calls: the lean pool of the
// boot-path figures, as a plain C program's allocator would cost.
inline EFI_STATUS EFIAPI LeanAllocatePool(EFI_MEMORY_TYPE, UINTN Size, void** Buffer) {
  *Buffer = std::malloc(Size == 0 ? 1 : Size);
  return *Buffer == nullptr ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

inline EFI_STATUS EFIAPI LeanFreePool(void* Buffer) {
  std::free(Buffer);
  return EFI_SUCCESS;
}

inline void InstallLeanBootServices() {
  HostInstallBootServices();
  MeasuredServices = *HostBootServices();
  MeasuredServices.AllocatePool = LeanAllocatePool;
  MeasuredServices.FreePool = LeanFreePool;
  DriverBootServices = &MeasuredServices;
}

struct MeasuredRegion {
  MeasuredRegion() {
    MeasuringNow = true;
    CALLGRIND_TOGGLE_COLLECT;
  }
  ~MeasuredRegion() {
    CALLGRIND_TOGGLE_COLLECT;
    MeasuringNow = false;
  }
};
