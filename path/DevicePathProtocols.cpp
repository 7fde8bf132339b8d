// The three device-path protocols: each member is the path layer's routine behind
// the firmware's calling convention, with its failures turned into null or 0.
#include "path/DevicePathProtocols.h"

#include "devicepath/core/Node.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"
#include "path/PathUtilities.h"

namespace {

// Passes the node's own Length as the size, so DevicePathNodeToText sees no trailing bytes. A
// Length below 4 fails its size check there and gives null.
CHAR16* EFIAPI ProtocolConvertDeviceNodeToText(const EFI_DEVICE_PATH_PROTOCOL* Node, BOOLEAN DisplayOnly,
                                               BOOLEAN AllowShortcuts) {
  // Must come first: NodeLength reads the node's header.
  if (Node == nullptr) {
    return nullptr;
  }
  CHAR16* Text = nullptr;
  // A failure leaves Text null, which is then the result.
  (void)DevicePathNodeToText(Node, NodeLength(Node), DisplayOnly, AllowShortcuts, &Text, nullptr);
  return Text;
}

CHAR16* EFIAPI ProtocolConvertDevicePathToText(const EFI_DEVICE_PATH_PROTOCOL* Path, BOOLEAN DisplayOnly,
                                               BOOLEAN AllowShortcuts) {
  // The protocol passes no size, so the path is measured first. The result counts the end node,
  // which lets DevicePathToText find it within exactly these bytes. Null and malformed paths both
  // give 0, and a valid path is at least 4.
  uint64_t Size = GetDevicePathSize(Path);
  if (Size == 0) {
    return nullptr;
  }
  CHAR16* Text = nullptr;
  // A failure leaves Text null, which is then the result.
  (void)DevicePathToText(Path, Size, DisplayOnly, AllowShortcuts, &Text, nullptr);
  return Text;
}

EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolConvertTextToDeviceNode(const CHAR16* Text) {
  if (Text == nullptr) {
    return nullptr;
  }
  // Counts characters, not bytes, without the NUL: "Pci(1,0)" gives 8.
  uint64_t Length = 0;
  while (Text[Length] != 0) {
    Length++;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = nullptr;
  // A failure leaves Node null, which is then the result.
  (void)DevicePathNodeFromText(Text, Length, &Node, nullptr);
  return Node;
}

EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolConvertTextToDevicePath(const CHAR16* Text) {
  EFI_DEVICE_PATH_PROTOCOL* Path = nullptr;
  uint64_t Size = 0;
  // The status is tested here because Size has meaning only after a success.
  if (EFI_ERROR(DevicePathFromText(Text, &Path, &Size, nullptr))) {
    return nullptr;
  }
  // The utilities would take a longer path for a malformed one.
  if (Size > MaxDevicePathSize) {
    // The block is already allocated and the caller will see only null, so it must be freed here.
    // A Size of 0x100000 still passes; 0x100001 does not.
    PoolFree(Path);
    return nullptr;
  }
  return Path;
}

UINTN EFIAPI ProtocolGetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* Path) { return GetDevicePathSize(Path); }

EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolDuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  return DuplicateDevicePath(Path);
}

// First loses its 4-byte end node: 16 and 10 bytes give 12 + 10 = 22.
EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolAppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL* First,
                                                          const EFI_DEVICE_PATH_PROTOCOL* Second) {
  return AppendDevicePath(First, Second);
}

EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolAppendDeviceNode(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                          const EFI_DEVICE_PATH_PROTOCOL* Node) {
  return AppendDeviceNode(Path, Node);
}

// An end-of-instance node takes the place of Path's end node, so 16 and 10 bytes give 12 + 4 + 10
// = 26.
EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolAppendDevicePathInstance(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                                  const EFI_DEVICE_PATH_PROTOCOL* Instance) {
  return AppendDevicePathInstance(Path, Instance);
}

// *Instance moves through the caller's own path, so the caller must keep the start elsewhere to
// free it. A loop must also test the result: when the pool has no room, *Instance stays where it
// was and is not null.
EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolGetNextDevicePathInstance(EFI_DEVICE_PATH_PROTOCOL** Instance, UINTN* Size) {
  return GetNextDevicePathInstance(Instance, Size);
}

BOOLEAN EFIAPI ProtocolIsDevicePathMultiInstance(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  return IsDevicePathMultiInstance(Path) ? 1 : 0;
}

EFI_DEVICE_PATH_PROTOCOL* EFIAPI ProtocolCreateDeviceNode(uint8_t Type, uint8_t SubType, uint16_t Length) {
  return CreateNode(Type, SubType, Length);
}

}  // namespace

// Filled by position. Both members have the same signature, so the compiler would accept them
// swapped.
const EFI_DEVICE_PATH_TO_TEXT_PROTOCOL DevicePathToTextProtocol = {
    ProtocolConvertDeviceNodeToText,
    ProtocolConvertDevicePathToText,
};

// Here too the two signatures match, so only the order keeps node and path conversion apart.
const EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL DevicePathFromTextProtocol = {
    ProtocolConvertTextToDeviceNode,
    ProtocolConvertTextToDevicePath,
};

// clang-format off
const EFI_DEVICE_PATH_UTILITIES_PROTOCOL DevicePathUtilitiesProtocol = {
    ProtocolGetDevicePathSize,
    ProtocolDuplicateDevicePath,
    ProtocolAppendDevicePath,
    ProtocolAppendDeviceNode,
    ProtocolAppendDevicePathInstance,
    ProtocolGetNextDevicePathInstance,
    ProtocolIsDevicePathMultiInstance,
    ProtocolCreateDeviceNode,
};
// clang-format on

EFI_STATUS InstallDevicePathProtocols(EFI_BOOT_SERVICES* BootServices, EFI_HANDLE* Handle) {
  // The firmware only hands the interfaces out; nothing writes through them.
  return BootServices->InstallMultipleProtocolInterfaces(
      Handle, &EfiDevicePathToTextProtocolGuid, (void*)&DevicePathToTextProtocol, &EfiDevicePathFromTextProtocolGuid,
      (void*)&DevicePathFromTextProtocol, &EfiDevicePathUtilitiesProtocolGuid, (void*)&DevicePathUtilitiesProtocol,
      (void*)nullptr);
}
