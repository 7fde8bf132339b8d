// Pool wrappers over the firmware's AllocatePool and FreePool, and node creation.
#include "devicepath/core/Pool.h"

#include "devicepath/core/BootServices.h"
#include "devicepath/core/Bytes.h"
#include "devicepath/core/Node.h"

extern "C" {
// Defined here rather than beside the entry point that stores it: the pool is the
// lowest layer that calls the firmware, and no layer reaches up to the driver.
EFI_BOOT_SERVICES* DriverBootServices;
}

namespace {

void FreeBlock(void* Block) {
  if (Block != nullptr) {
    // FreePool's status tells the caller nothing it could act on.
    (void)DriverBootServices->FreePool(Block);
  }
}

// The images run on one processor; the host library may be called from several threads.
#if defined(_WIN32) || defined(UEFI_IMAGE_ELF)
NodeTarget* CurrentNodeTarget;
#else
thread_local NodeTarget* CurrentNodeTarget;
#endif

}  // namespace

NodeTarget* SwapNodeTarget(NodeTarget* Target) {
  NodeTarget* Before = CurrentNodeTarget;
  CurrentNodeTarget = Target;
  return Before;
}

bool PoolKeepRoom(uint8_t** Block, uint64_t* Capacity, uint64_t Used, uint64_t Size, uint64_t Kept) {
  if (*Block != nullptr && *Capacity - Used >= Size) {
    return true;
  }
  uint64_t Grown = *Block == nullptr ? *Capacity : 2 * *Capacity;
  Grown = Grown - Used < Size ? Used + Size : Grown;
  uint8_t* New = (uint8_t*)PoolAlloc(Grown);
  if (New == nullptr) {
    return false;
  }
  if (*Block != nullptr) {
    CopyBytes(New, *Block, Used + Kept);
    FreeBlock(*Block);
  }
  *Block = New;
  *Capacity = Grown;
  return true;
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
  // The node at a target's end cannot move on its own.
  NodeTarget* Target = CurrentNodeTarget;
  if (Target != nullptr && OldBlock != nullptr && OldBlock == Target->Handed) {
    return nullptr;
  }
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
  NodeTarget* Target = CurrentNodeTarget;
  if (Target != nullptr && Block == Target->Handed) {
    Target->Handed = nullptr;
    return;
  }
  FreeBlock(Block);
}

EFI_DEVICE_PATH_PROTOCOL* CreateNode(uint8_t Type, uint8_t SubType, uint16_t Length) {
  if (Length < 4) {
    return nullptr;
  }
  NodeTarget* Target = CurrentNodeTarget;
  EFI_DEVICE_PATH_PROTOCOL* Node;
  if (Target != nullptr && Target->Handed == nullptr) {
    // The host library looks at the room in line; PoolKeepRoom looks again.
    bool Short = DP_FOR_SIZE || Target->Bytes == nullptr || Target->Capacity - Target->Count < Length;
    Node = !Short || PoolKeepRoom(&Target->Bytes, &Target->Capacity, Target->Count, Length, 0)
               ? (EFI_DEVICE_PATH_PROTOCOL*)(Target->Bytes + Target->Count)
               : nullptr;
    Target->Handed = (uint8_t*)Node;
  } else {
    Node = (EFI_DEVICE_PATH_PROTOCOL*)PoolAlloc(Length);
  }
  if (Node == nullptr) {
    return nullptr;
  }
#if DP_FOR_SIZE
  ZeroBytes(Node, Length);
#else
  // The host library clears a node's few words in line: a word per eight bytes from the
  // front, then one that ends at the end, or two 32-bit stores for a shorter node.
  uint8_t* Bytes = (uint8_t*)Node;
  if (Length >= 8) {
    uint64_t Words = (uint64_t)(Length - 1) / 8;
    if (Words > 7) {
      ZeroBytes(Node, Length);
    } else {
      switch (Words) {
        case 7:
          WriteU64(Bytes + 48, 0);
          [[fallthrough]];
        case 6:
          WriteU64(Bytes + 40, 0);
          [[fallthrough]];
        case 5:
          WriteU64(Bytes + 32, 0);
          [[fallthrough]];
        case 4:
          WriteU64(Bytes + 24, 0);
          [[fallthrough]];
        case 3:
          WriteU64(Bytes + 16, 0);
          [[fallthrough]];
        case 2:
          WriteU64(Bytes + 8, 0);
          [[fallthrough]];
        default:
          WriteU64(Bytes, 0);
          break;
      }
      WriteU64(Bytes + Length - 8, 0);
    }
  } else {
    WriteU32(Bytes, 0);
    WriteU32(Bytes + Length - 4, 0);
  }
#endif
  Node->Type = Type;
  Node->SubType = SubType;
  SetNodeLength(Node, Length);
  return Node;
}
