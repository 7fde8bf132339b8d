// Whole-path utilities for paths that come without a size, as the firmware's
// device-path utilities protocol hands them over: measure, copy, append, split.
//
// A path is walked node by node from its start. It is malformed when a node's Length
// is below 4, or when no end-of-entire-path node ends within MaxDevicePathSize bytes
// of the start; nothing at or past that limit is read, and nothing past the end node.
// A malformed argument gives 0, false or null, as a null one does where null has no
// meaning of its own. Every path returned is a new pool block the caller frees, null
// when the pool has no room, and never larger than MaxDevicePathSize, so that every
// path built here is one these routines accept back.
#pragma once

#include "uefi/Uefi.h"

// 1 MiB: the end-of-entire-path node must end within this many bytes of the start.
constexpr uint64_t MaxDevicePathSize = 0x100000;

// Bytes up to and including the end-of-entire-path node; 0 for null or malformed.
uint64_t GetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* Path);

// A copy of the path's GetDevicePathSize bytes; null for null.
[[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* DuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL* Path);

// First without its end-of-entire-path node, then Second with its own. A null side
// gives a copy of the other; both null give the end node alone.
[[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* AppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL* First,
                                                         const EFI_DEVICE_PATH_PROTOCOL* Second);

// The path with the node (its Length bytes, at least 4) before the path's end node.
// A null node gives a copy of the path; a null path gives the node and an end node;
// both null give the end node alone.
[[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* AppendDeviceNode(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                         const EFI_DEVICE_PATH_PROTOCOL* Node);

// The path with its end-of-entire-path node turned into an end-of-instance node,
// then the instance with its end node. A null path gives a copy of the instance; a
// null instance gives null.
[[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* AppendDevicePathInstance(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                                 const EFI_DEVICE_PATH_PROTOCOL* Instance);

// A copy of the first instance at *Instance, ended by an end-of-entire-path node;
// *Size (when Size is not null) gets its bytes, end node included. *Instance then
// moves past that instance's end-of-instance node, or to null after the last
// instance. Only the first instance is walked, within MaxDevicePathSize bytes.
// A null Instance or *Instance gives null and *Size 0; so does a malformed instance,
// which also sets *Instance to null, as nothing after it can be found. When the
// pool has no room, *Instance is left where it was and *Size is 0.
[[nodiscard]] EFI_DEVICE_PATH_PROTOCOL* GetNextDevicePathInstance(EFI_DEVICE_PATH_PROTOCOL** Instance, uint64_t* Size);

// True when an end-of-instance node comes before the end-of-entire-path node; false
// for null or malformed.
bool IsDevicePathMultiInstance(const EFI_DEVICE_PATH_PROTOCOL* Path);
