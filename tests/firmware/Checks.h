// The parts of the firmware check.
#pragma once

#include "uefi/Uefi.h"

// Loads the driver image per scenario and checks the ready-to-boot contract.
void RunDriverChecks(EFI_HANDLE ImageHandle, EFI_BOOT_SERVICES* BootServices);
// Node texts through the parser and printer tables, and the print engine.
void RunLibraryChecks();
// Loads DevicePathProtocols.efi and runs its protocols on built paths and on the
// firmware's own device paths.
void RunProtocolChecks(EFI_HANDLE ImageHandle, EFI_BOOT_SERVICES* BootServices);

// The driver image, as built, carried by this application.
extern "C" {
extern const uint8_t DriverImageBytes[];
extern const uint64_t DriverImageSize;
// DevicePathProtocols.efi, as built.
extern const uint8_t ProtocolsImageBytes[];
extern const uint64_t ProtocolsImageSize;
// The boot-entry corpus, bench/boot-paths.txt: a path's text a line, '#' for a comment.
extern const uint8_t BootPathsBytes[];
extern const uint64_t BootPathsSize;
}
