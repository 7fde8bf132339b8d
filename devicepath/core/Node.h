// The device-path node header: its types, its unaligned Length and node creation.
#pragma once

#include "devicepath/core/Bytes.h"
#include "uefi/Uefi.h"

// The node types and every kind's subtype: HardwareDevicePathType, HwPciSubType and so on.
enum : uint8_t {
#define NODE_TYPE(Name, Value, GenericKeyword, Description) Name##DevicePathType = Value,
#define END_NODE_TYPE(Name, Value, Description) Name##DevicePathType = Value,
#include "devicepath/core/NodeKinds.def"
};
enum : uint8_t {
#define NODE_KIND(Name, Type, SubTypeName, SubType, ...) SubTypeName = SubType,
#define END_NODE_KIND(Name, Type, SubTypeName, SubType, ...) SubTypeName = SubType,
#include "devicepath/core/NodeKinds.def"
};

// The end nodes as they are stored: the header alone.
inline constexpr EFI_DEVICE_PATH_PROTOCOL EndInstanceNode = {EndDevicePathType, EndInstanceSubType, {4, 0}};
inline constexpr EFI_DEVICE_PATH_PROTOCOL EndEntireNode = {EndDevicePathType, EndEntireSubType, {4, 0}};

// The largest Length the 16-bit field holds.
constexpr uint64_t MaxNodeLength = 0xFFFF;

inline uint16_t NodeLength(const EFI_DEVICE_PATH_PROTOCOL* Node) { return ReadU16(Node->Length); }
inline void SetNodeLength(EFI_DEVICE_PATH_PROTOCOL* Node, uint16_t Length) { WriteU16(Node->Length, Length); }
inline uint8_t* NodeBytes(EFI_DEVICE_PATH_PROTOCOL* Node) { return (uint8_t*)Node; }
inline const uint8_t* NodeBytes(const EFI_DEVICE_PATH_PROTOCOL* Node) { return (const uint8_t*)Node; }

// A zero-filled node of Length bytes with its header written, or null.
[[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* CreateNode(uint8_t Type, uint8_t SubType, uint16_t Length);
