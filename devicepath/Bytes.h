// Byte copy and clear, and the unaligned little-endian (and most-significant-first)
// field readers and writers that every node layout goes through.
#pragma once

#include <stdint.h>

void* CopyBytes(void* Destination, const void* Source, uint64_t Count);
void* ZeroBytes(void* Buffer, uint64_t Count);

// Always inlined: at -Oz the compiler would otherwise call out for every field, and the
// call with its argument set-up takes more bytes than the load or store itself.
#define FIELD_ACCESS __attribute__((always_inline)) inline

FIELD_ACCESS uint16_t ReadU16(const uint8_t* P) { return (uint16_t)(P[0] | (uint16_t)P[1] << 8); }
FIELD_ACCESS uint32_t ReadU32(const uint8_t* P) {
  return (uint32_t)P[0] | (uint32_t)P[1] << 8 | (uint32_t)P[2] << 16 | (uint32_t)P[3] << 24;
}
FIELD_ACCESS uint64_t ReadU64(const uint8_t* P) { return (uint64_t)ReadU32(P) | (uint64_t)ReadU32(P + 4) << 32; }

FIELD_ACCESS void WriteU16(uint8_t* P, uint16_t V) {
  P[0] = (uint8_t)V;
  P[1] = (uint8_t)(V >> 8);
}
FIELD_ACCESS void WriteU32(uint8_t* P, uint32_t V) {
  P[0] = (uint8_t)V;
  P[1] = (uint8_t)(V >> 8);
  P[2] = (uint8_t)(V >> 16);
  P[3] = (uint8_t)(V >> 24);
}
FIELD_ACCESS void WriteU64(uint8_t* P, uint64_t V) {
  WriteU32(P, (uint32_t)V);
  WriteU32(P + 4, (uint32_t)(V >> 32));
}

// Most significant byte first, as some storage and network nodes keep their numbers.
FIELD_ACCESS uint64_t ReadU64Msb(const uint8_t* P) {
  uint64_t V = 0;
  for (int I = 0; I < 8; I++) {
    V = V << 8 | P[I];
  }
  return V;
}
FIELD_ACCESS void WriteU64Msb(uint8_t* P, uint64_t V) {
  for (int I = 7; I >= 0; I--) {
    P[I] = (uint8_t)V;
    V >>= 8;
  }
}
