// GUID comparison for the parsers and printers.
#include "devicepath/core/KnownGuids.h"

bool GuidEquals(const void* A, const void* B) {
  const uint8_t* X = (const uint8_t*)A;
  const uint8_t* Y = (const uint8_t*)B;
  for (int I = 0; I < 16; I++) {
    if (X[I] != Y[I]) {
      return false;
    }
  }
  return true;
}
