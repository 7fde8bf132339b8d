// Pool wrappers: every block the library hands out or grows comes from here.
#pragma once

#include <stdint.h>

[[nodiscard]] void* PoolAlloc(uint64_t Size);
[[nodiscard]] void* PoolAllocCopy(uint64_t Size, const void* Source);
[[nodiscard]] void* PoolRealloc(uint64_t OldSize, uint64_t NewSize, void* OldBlock);
// Releases a block through the firmware's FreePool; a null block is ignored.
void PoolFree(void* Block);

// A block that CreateNode builds its node in, at Bytes + Count, rather than in a block
// of its own, while it is the thread's node target: how the path reader builds
// each node where the path's bytes go, with the parsers unchanged. PoolFree of that
// node (Handed) gives it back; PoolRealloc of it is refused.
struct NodeTarget {
  uint8_t* Bytes;
  uint64_t Count;
  uint64_t Capacity;
  uint8_t* Handed;  // the node CreateNode made there and no one has given back, or null
};
// Makes Target the thread's node target, or none for null; the one it replaces.
NodeTarget* SwapNodeTarget(NodeTarget* Target);

// Makes Size bytes free after the Used bytes of *Block (of *Capacity bytes, or none
// yet, when the first block is *Capacity bytes or what is asked), growing it to twice
// its size or to what is asked when that is more, with the Used bytes and the Kept
// after them moved; false when the pool has no room, the block then as it was.
[[nodiscard]] bool PoolKeepRoom(uint8_t** Block, uint64_t* Capacity, uint64_t Used, uint64_t Size, uint64_t Kept);
