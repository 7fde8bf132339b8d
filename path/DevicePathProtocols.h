// The library as the firmware's three device-path protocols: to text, from text and
// utilities, one instance of each, and their installation on a handle.
//
// To text: the text is exactly what DevicePathNodeToText or DevicePathToText give; a
// null, malformed (as PathUtilities.h says) or unprintable argument gives null.
// From text: the node form takes one node without an end node, as
// DevicePathNodeFromText does. Beside null for a null argument and for no memory,
// both give null for a text that the path layer rejects, and the path form for a
// path longer than MaxDevicePathSize. Utilities: the routines of PathUtilities.h;
// CreateDeviceNode gives a zeroed node, or null for a Length below 4.
// Every result is a new pool block (EfiBootServicesData) the caller frees with FreePool.
#pragma once

#include "uefi/DevicePathProtocols.h"

extern const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL DevicePathToTextProtocol;
extern const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL DevicePathFromTextProtocol;
extern const EFI_DEVICE_PATH_UTILITIES_PROTOCOL DevicePathUtilitiesProtocol;

// Installs the three on *Handle (null: a new handle) with one
// InstallMultipleProtocolInterfaces call and returns its status.
[[nodiscard]] EFI_STATUS InstallDevicePathProtocols(EFI_BOOT_SERVICES* BootServices, EFI_HANDLE* Handle);
