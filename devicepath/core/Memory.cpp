// Overlap-safe byte copy and clear, word-sized for the bulk.
#include "devicepath/core/Bytes.h"

void* CopyBytes(void* Destination, const void* Source, uint64_t Count) {
  uint8_t* D = (uint8_t*)Destination;
  const uint8_t* S = (const uint8_t*)Source;
  if (Count == 0) {
    return Destination;
  }
  if (S >= D || S + (Count - 1) < D) {
    uint64_t Words = Count / 8;
    for (uint64_t I = 0; I < Words; I++) {
      uint64_t W;
      __builtin_memcpy(&W, S, 8);
      __builtin_memcpy(D, &W, 8);
      S += 8;
      D += 8;
    }
    for (uint64_t I = 0; I < Count % 8; I++) {
      D[I] = S[I];
    }
  } else {
    for (uint64_t I = Count; I > 0; I--) {
      D[I - 1] = S[I - 1];
    }
  }
  return Destination;
}

void* ZeroBytes(void* Buffer, uint64_t Count) {
  uint8_t* D = (uint8_t*)Buffer;
  const uint64_t Zero = 0;
  if (Count < 8) {
    for (uint64_t I = 0; I < Count; I++) {
      D[I] = 0;
    }
    return Buffer;
  }
  // Whole words, the last one ending at the end even where it overlaps the one before.
  for (uint64_t I = 0; I + 8 < Count; I += 8) {
    __builtin_memcpy(D + I, &Zero, 8);
  }
  __builtin_memcpy(D + Count - 8, &Zero, 8);
  return Buffer;
}
