// The firmware's boot services, through which the pool wrappers allocate and free.
#pragma once

#include "uefi/Uefi.h"

extern "C" {
// Stored by the driver's entry point, or by a host adaptor, before the first pool call.
extern EFI_BOOT_SERVICES* DriverBootServices;
}
