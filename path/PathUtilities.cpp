// Whole-path utilities over paths without a size: each walk goes through NextPathNode
// with MaxDevicePathSize as the bytes given, so it stops at the limit.
#include "path/PathUtilities.h"

#include "devicepath/core/Node.h"
#include "devicepath/core/NodeLayouts.h"
#include "devicepath/core/Pool.h"
#include "path/DevicePath.h"

namespace {

const uint8_t EndEntire[sizeof(EndNode)] = {EndDevicePathType, EndEntireSubType, sizeof(EndNode), 0};
const uint8_t EndInstance[sizeof(EndNode)] = {EndDevicePathType, EndInstanceSubType, sizeof(EndNode), 0};

bool IsEnd(const EFI_DEVICE_PATH_PROTOCOL* Node, uint8_t SubType) {
  return Node->Type == EndDevicePathType && Node->SubType == SubType;
}

struct PathExtent {
  uint64_t Size;       // bytes, the end node included
  uint64_t EndOffset;  // where the end node starts: the bytes that come before it
  bool MultiInstance;
};

// Walks to the end-of-entire-path node, or with StopAtInstance to the first end
// node of either kind; false when the path is malformed.
bool MeasurePath(const EFI_DEVICE_PATH_PROTOCOL* Path, bool StopAtInstance, PathExtent* Extent) {
  *Extent = {0, 0, false};
  if (Path == nullptr) {
    return false;
  }
  uint64_t Offset = 0;
  bool MultiInstance = false;
  for (;;) {
    uint64_t At = Offset;
    const EFI_DEVICE_PATH_PROTOCOL* Node;
    if (EFI_ERROR(NextPathNode(Path, MaxDevicePathSize, &Offset, &Node, nullptr))) {
      return false;
    }
    MultiInstance |= IsEnd(Node, EndInstanceSubType);
    if (IsEnd(Node, EndEntireSubType) || (StopAtInstance && MultiInstance)) {
      *Extent = {Offset, At, MultiInstance};
      return true;
    }
  }
}

// A new block: Head's nodes without its end node (nothing for null), the Middle
// bytes, then Tail whole with its end node (an end node for null). Null when a path
// is malformed, the result would pass the limit or the pool has no room.
EFI_DEVICE_PATH_PROTOCOL* Build(const EFI_DEVICE_PATH_PROTOCOL* Head, const void* Middle, uint64_t MiddleSize,
                                const EFI_DEVICE_PATH_PROTOCOL* Tail) {
  PathExtent First = {0, 0, false};
  PathExtent Last = {sizeof(EndEntire), 0, false};
  if ((Head != nullptr && !MeasurePath(Head, false, &First)) || (Tail != nullptr && !MeasurePath(Tail, false, &Last))) {
    return nullptr;
  }
  const void* TailBytes = Tail != nullptr ? (const void*)Tail : EndEntire;
  uint64_t Size = First.EndOffset + MiddleSize + Last.Size;
  if (Size > MaxDevicePathSize) {
    return nullptr;
  }
  uint8_t* Bytes = (uint8_t*)PoolAlloc(Size);
  if (Bytes == nullptr) {
    return nullptr;
  }
  CopyBytes(Bytes, Head, First.EndOffset);
  CopyBytes(Bytes + First.EndOffset, Middle, MiddleSize);
  CopyBytes(Bytes + First.EndOffset + MiddleSize, TailBytes, Last.Size);
  return (EFI_DEVICE_PATH_PROTOCOL*)Bytes;
}

}  // namespace

uint64_t GetDevicePathSize(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  PathExtent Extent;
  return MeasurePath(Path, false, &Extent) ? Extent.Size : 0;
}

EFI_DEVICE_PATH_PROTOCOL* DuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  return Path == nullptr ? nullptr : Build(nullptr, nullptr, 0, Path);
}

EFI_DEVICE_PATH_PROTOCOL* AppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL* First,
                                           const EFI_DEVICE_PATH_PROTOCOL* Second) {
  return Build(Second != nullptr ? First : nullptr, nullptr, 0, Second != nullptr ? Second : First);
}

EFI_DEVICE_PATH_PROTOCOL* AppendDeviceNode(const EFI_DEVICE_PATH_PROTOCOL* Path, const EFI_DEVICE_PATH_PROTOCOL* Node) {
  if (Node == nullptr) {
    return Build(nullptr, nullptr, 0, Path);
  }
  uint16_t NodeSize = NodeLength(Node);
  if (NodeSize < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    return nullptr;
  }
  return Build(Path, Node, NodeSize, nullptr);
}

EFI_DEVICE_PATH_PROTOCOL* AppendDevicePathInstance(const EFI_DEVICE_PATH_PROTOCOL* Path,
                                                   const EFI_DEVICE_PATH_PROTOCOL* Instance) {
  if (Instance == nullptr) {
    return nullptr;
  }
  return Build(Path, EndInstance, Path != nullptr ? sizeof(EndInstance) : 0, Instance);
}

EFI_DEVICE_PATH_PROTOCOL* GetNextDevicePathInstance(EFI_DEVICE_PATH_PROTOCOL** Instance, uint64_t* Size) {
  if (Size != nullptr) {
    *Size = 0;
  }
  if (Instance == nullptr || *Instance == nullptr) {
    return nullptr;
  }
  PathExtent First;
  if (!MeasurePath(*Instance, true, &First)) {
    *Instance = nullptr;
    return nullptr;
  }
  uint64_t CopySize = First.EndOffset + sizeof(EndEntire);
  uint8_t* Copy = (uint8_t*)PoolAlloc(CopySize);
  if (Copy == nullptr) {
    return nullptr;
  }
  CopyBytes(Copy, *Instance, First.EndOffset);
  CopyBytes(Copy + First.EndOffset, EndEntire, sizeof(EndEntire));
  if (Size != nullptr) {
    *Size = CopySize;
  }
  *Instance = First.MultiInstance ? (EFI_DEVICE_PATH_PROTOCOL*)(NodeBytes(*Instance) + First.Size) : nullptr;
  return (EFI_DEVICE_PATH_PROTOCOL*)Copy;
}

bool IsDevicePathMultiInstance(const EFI_DEVICE_PATH_PROTOCOL* Path) {
  PathExtent Extent;
  return MeasurePath(Path, false, &Extent) && Extent.MultiInstance;
}
