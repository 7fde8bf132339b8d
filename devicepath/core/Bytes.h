// Byte copy and clear, and the unaligned little-endian (and most-significant-first)
// field readers and writers that every node layout goes through.
#pragma once

#include <stdint.h>

void* CopyBytes(void* Destination, const void* Source, uint64_t Count);
void* ZeroBytes(void* Buffer, uint64_t Count);

// Always inlined: at -Oz the compiler would otherwise call out for every field, and the
// call with its argument set-up takes more bytes than the load or store itself.
#define FIELD_ACCESS __attribute__((always_inline)) inline

// The targets are little-endian: a field is one unaligned load or store of its width.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are stored little-endian");

FIELD_ACCESS uint16_t ReadU16(const uint8_t* P) {
  uint16_t V;
  __builtin_memcpy(&V, P, sizeof V);
  return V;
}
FIELD_ACCESS uint32_t ReadU32(const uint8_t* P) {
  uint32_t V;
  __builtin_memcpy(&V, P, sizeof V);
  return V;
}
FIELD_ACCESS uint64_t ReadU64(const uint8_t* P) {
  uint64_t V;
  __builtin_memcpy(&V, P, sizeof V);
  return V;
}

FIELD_ACCESS void WriteU16(uint8_t* P, uint16_t V) { __builtin_memcpy(P, &V, sizeof V); }
FIELD_ACCESS void WriteU32(uint8_t* P, uint32_t V) { __builtin_memcpy(P, &V, sizeof V); }
FIELD_ACCESS void WriteU64(uint8_t* P, uint64_t V) { __builtin_memcpy(P, &V, sizeof V); }

// Most significant byte first, as some storage and network nodes keep their numbers.
FIELD_ACCESS uint64_t ReadU64Msb(const uint8_t* P) { return __builtin_bswap64(ReadU64(P)); }
FIELD_ACCESS void WriteU64Msb(uint8_t* P, uint64_t V) { WriteU64(P, __builtin_bswap64(V)); }
