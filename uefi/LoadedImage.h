// The loaded-image protocol: where the firmware loaded an image from, declared from
// the published layout.
#pragma once

#include "uefi/Uefi.h"

// {5B1B31A1-9562-11D2-8E3F-00A0C969723B}
inline constexpr EFI_GUID EfiLoadedImageProtocolGuid = {
    0x5B1B31A1, 0x9562, 0x11D2, {0x8E, 0x3F, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

struct EFI_LOADED_IMAGE_PROTOCOL {
  uint32_t Revision;
  EFI_HANDLE ParentHandle;
  EFI_SYSTEM_TABLE* SystemTable;
  // The device the image was read from, and the image's path on it.
  EFI_HANDLE DeviceHandle;
  EFI_DEVICE_PATH_PROTOCOL* FilePath;
  void* Reserved;
  uint32_t LoadOptionsSize;
  void* LoadOptions;
  void* ImageBase;
  uint64_t ImageSize;
  EFI_MEMORY_TYPE ImageCodeType;
  EFI_MEMORY_TYPE ImageDataType;
  EFI_STATUS(EFIAPI* Unload)(EFI_HANDLE ImageHandle);
};
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle) == 24, "DeviceHandle offset");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, FilePath) == 32, "FilePath offset");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, ImageBase) == 64, "ImageBase offset");
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, Unload) == 88, "Unload offset");
static_assert(sizeof(EFI_LOADED_IMAGE_PROTOCOL) == 96, "loaded-image protocol is 96 bytes");
