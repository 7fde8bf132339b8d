// Pool wrappers: every block the library hands out or grows comes from here.
#pragma once

#include <stdint.h>

[[nodiscard]] void* PoolAlloc(uint64_t Size);
[[nodiscard]] void* PoolAllocCopy(uint64_t Size, const void* Source);
[[nodiscard]] void* PoolRealloc(uint64_t OldSize, uint64_t NewSize, void* OldBlock);
// Releases a block through the firmware's FreePool; a null block is ignored.
void PoolFree(void* Block);
