// Pool wrappers over the firmware's AllocatePool and FreePool, and node creation.
#include "devicepath/Pool.h"

#include "devicepath/BootServices.h"
#include "devicepath/Node.h"

extern "C" {
// Defined here rather than beside the entry point that stores it: the pool is the
// lowest layer that calls the firmware, and no layer reaches up to the driver.
EFI_BOOT_SERVICES* DriverBootServices;
}

void* PoolAlloc(uint64_t Size) {
  void* Block = nullptr;
  if (EFI_ERROR(DriverBootServices->AllocatePool(EfiBootServicesData, Size, &Block))) {
    return nullptr;
  }
  return Block;
}

void* PoolAllocCopy(uint64_t Size, const void* Source) {
  void* Block = PoolAlloc(Size);
  if (Block != nullptr) {
    CopyBytes(Block, Source, Size);
  }
  return Block;
}

// Copying and clearing nothing is a no-op, and a new block is never the old one.
void* PoolRealloc(uint64_t OldSize, uint64_t NewSize, void* OldBlock) {
  void* Block = PoolAlloc(NewSize);
  if (Block == nullptr) {
    return nullptr;
  }
  ZeroBytes(Block, NewSize);
  if (OldBlock != nullptr) {
    CopyBytes(Block, OldBlock, OldSize < NewSize ? OldSize : NewSize);
    PoolFree(OldBlock);
  }
  return Block;
}

void PoolFree(void* Block) {
  if (Block != nullptr) {
    // FreePool's status tells the caller nothing it could act on.
    (void)DriverBootServices->FreePool(Block);
  }
}

EFI_DEVICE_PATH_PROTOCOL* CreateNode(uint8_t Type, uint8_t SubType, uint16_t Length) {
  if (Length < 4) {
    return nullptr;
  }
  EFI_DEVICE_PATH_PROTOCOL* Node = (EFI_DEVICE_PATH_PROTOCOL*)PoolAlloc(Length);
  if (Node == nullptr) {
    return nullptr;
  }
  ZeroBytes(Node, Length);
  Node->Type = Type;
  Node->SubType = SubType;
  SetNodeLength(Node, Length);
  return Node;
}
