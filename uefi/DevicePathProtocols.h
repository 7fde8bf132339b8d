// The firmware's device-path protocols: to text, from text and utilities, with the
// GUIDs under which firmware publishes device paths, declared from the published layouts.
#pragma once

#include "uefi/Uefi.h"

// {09576E91-6D3F-11D2-8E39-00A0C969723B}: a handle's device path.
inline constexpr EFI_GUID EfiDevicePathProtocolGuid = {
    0x09576E91, 0x6D3F, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};
// {BC62157E-3E33-4FEC-9920-2D3B36D750DF}: the device path an image was loaded from.
inline constexpr EFI_GUID EfiLoadedImageDevicePathProtocolGuid = {
    0xBC62157E, 0x3E33, 0x4FEC, {0x99, 0x20, 0x2D, 0x3B, 0x36, 0xD7, 0x50, 0xDF}};

// {8B843E20-8132-4852-90CC-551A4E4A7F1C}
inline constexpr EFI_GUID EfiDevicePathToTextProtocolGuid = {
    0x8B843E20, 0x8132, 0x4852, {0x90, 0xCC, 0x55, 0x1A, 0x4E, 0x4A, 0x7F, 0x1C}};
// {05C99A21-C70F-4AD2-8A5F-35DF3343F51E}
inline constexpr EFI_GUID EfiDevicePathFromTextProtocolGuid = {
    0x05C99A21, 0xC70F, 0x4AD2, {0x8A, 0x5F, 0x35, 0xDF, 0x33, 0x43, 0xF5, 0x1E}};
// {0379BE4E-D706-437D-B037-EDB82FB772A4}
inline constexpr EFI_GUID EfiDevicePathUtilitiesProtocolGuid = {
    0x0379BE4E, 0xD706, 0x437D, {0xB0, 0x37, 0xED, 0xB8, 0x2F, 0xB7, 0x72, 0xA4}};

// Every text and path these members return is a new pool block the caller frees
// with FreePool.
struct EFI_DEVICE_PATH_TO_TEXT_PROTOCOL {
  // Takes one node, not a path, so an end node after it plays no part. The two BOOLEANs sit side
  // by side with the same type, and swapping them still compiles. DisplayOnly asks for a shorter
  // text that may not convert back, so pass 0 when the text will be parsed again.
  CHAR16*(EFIAPI* ConvertDeviceNodeToText)(const EFI_DEVICE_PATH_PROTOCOL* DeviceNode, BOOLEAN DisplayOnly,
                                           BOOLEAN AllowShortcuts);
  // Walks node by node until the end-of-path node, so the path must be terminated.
  CHAR16*(EFIAPI* ConvertDevicePathToText)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath, BOOLEAN DisplayOnly,
                                           BOOLEAN AllowShortcuts);
};
// Calls go through the firmware's own table by position, so the member order is the contract.
// Swapping two members would still compile without these checks and then call the wrong function.
static_assert(offsetof(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL, ConvertDeviceNodeToText) == 0, "node member offset");
static_assert(offsetof(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL, ConvertDevicePathToText) == 8, "path member offset");
static_assert(sizeof(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL) == 16, "two members");

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
  // Yields a single node with no end node after it. It is not a complete path by itself;
  // AppendDeviceNode can add it to one.
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* ConvertTextToDeviceNode)(const CHAR16* TextDeviceNode);
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* ConvertTextToDevicePath)(const CHAR16* TextDevicePath);
};
static_assert(offsetof(EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL, ConvertTextToDeviceNode) == 0, "node member offset");
static_assert(offsetof(EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL, ConvertTextToDevicePath) == 8, "path member offset");
static_assert(sizeof(EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL) == 16, "two members");

struct EFI_DEVICE_PATH_UTILITIES_PROTOCOL {
  // Counts bytes including the final end node, so the result is the size to allocate or copy.
  UINTN(EFIAPI* GetDevicePathSize)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* DuplicateDevicePath)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
  // Src1's end node is dropped and Src2's is kept. With a 4-byte end node in each, paths of 24 and
  // 14 bytes join into 24 - 4 + 14 = 34 bytes. Neither source is changed or freed.
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* AppendDevicePath)(const EFI_DEVICE_PATH_PROTOCOL* Src1,
                                                      const EFI_DEVICE_PATH_PROTOCOL* Src2);
  // DeviceNode is one bare node, and the result gets its own end node. A 24-byte path plus a
  // 12-byte node gives 36 bytes.
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* AppendDeviceNode)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                                      const EFI_DEVICE_PATH_PROTOCOL* DeviceNode);
  // Makes alternatives, not a longer route: an end-of-instance node separates the two. Paths of 24
  // and 14 bytes therefore give 38 bytes, where AppendDevicePath gives 34.
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* AppendDevicePathInstance)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                                              const EFI_DEVICE_PATH_PROTOCOL* DevicePathInstance);
  // Advances the caller's pointer to the following instance and sets it to null after the last
  // one. Pass a copy of the pointer if the original is needed later, for example to free the path.
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* GetNextDevicePathInstance)(EFI_DEVICE_PATH_PROTOCOL** DevicePathInstance,
                                                               UINTN* DevicePathInstanceSize);
  BOOLEAN(EFIAPI* IsDevicePathMultiInstance)(const EFI_DEVICE_PATH_PROTOCOL* DevicePath);
  // NodeLength is the whole node including its 4-byte header, so 4 is the smallest usable value
  // and a node with 8 bytes of data needs 12. The caller fills in the data after the header.
  EFI_DEVICE_PATH_PROTOCOL*(EFIAPI* CreateDeviceNode)(uint8_t NodeType, uint8_t NodeSubType, uint16_t NodeLength);
};
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, GetDevicePathSize) == 0, "GetDevicePathSize offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, DuplicateDevicePath) == 8, "DuplicateDevicePath offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, AppendDevicePath) == 16, "AppendDevicePath offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, AppendDeviceNode) == 24, "AppendDeviceNode offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, AppendDevicePathInstance) == 32,
              "AppendDevicePathInstance offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, GetNextDevicePathInstance) == 40,
              "GetNextDevicePathInstance offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, IsDevicePathMultiInstance) == 48,
              "IsDevicePathMultiInstance offset");
static_assert(offsetof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL, CreateDeviceNode) == 56, "CreateDeviceNode offset");
// Eight pointers of 8 bytes each make 64, so a member added or removed stops the build here.
static_assert(sizeof(EFI_DEVICE_PATH_UTILITIES_PROTOCOL) == 64, "eight members");
