// Routines the compiler may call on its own in the freestanding image.
#include <stddef.h>
#include <stdint.h>

extern "C" {
void* memcpy(void* Destination, const void* Source, size_t Count) {
  uint8_t* D = (uint8_t*)Destination;
  const uint8_t* S = (const uint8_t*)Source;
  for (size_t I = 0; I < Count; I++) {
    D[I] = S[I];
  }
  return Destination;
}

void* memset(void* Buffer, int Value, size_t Count) {
  uint8_t* D = (uint8_t*)Buffer;
  for (size_t I = 0; I < Count; I++) {
    D[I] = (uint8_t)Value;
  }
  return Buffer;
}

// The image links without a C runtime, which would otherwise supply this marker.
int _fltused = 0;
}
