// Shared by the fuzz targets: pool set-up, input decoding and the leak check.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/HostBootServices.h"
#include "uefi/Uefi.h"

// A leading 0xFF byte means the rest is raw UTF-16LE; otherwise each byte is one
// code unit, so that dictionaries and seeds can be plain text.
inline std::vector<CHAR16> DecodeText(const uint8_t* Data, size_t Size, size_t MaxUnits) {
  std::vector<CHAR16> Text;
  if (Size > 0 && Data[0] == 0xFF) {
    for (size_t I = 1; I + 1 < Size && Text.size() < MaxUnits; I += 2) {
      Text.push_back((CHAR16)(Data[I] | Data[I + 1] << 8));
    }
  } else {
    for (size_t I = 0; I < Size && Text.size() < MaxUnits; I++) {
      Text.push_back(Data[I]);
    }
  }
  return Text;
}

// Every run must hand back every pool block it took.
class PoolLeakGuard {
 public:
  PoolLeakGuard() : Start(HostPoolLiveBlocks()) {}
  ~PoolLeakGuard() {
    if (HostPoolLiveBlocks() != Start) {
      std::fprintf(stderr, "pool leak: %llu blocks live, %llu at start\n", (unsigned long long)HostPoolLiveBlocks(),
                   (unsigned long long)Start);
      std::abort();
    }
  }

 private:
  uint64_t Start;
};

// A leading 0xFE byte and a count byte N ask that the Nth pool allocation after the
// target arms the failure be refused (N = 0: none); every allocating target reads it
// first, so that corpora without the prefix keep their meaning.
inline uint8_t TakePoolFailure(const uint8_t** Data, size_t* Size) {
  if (*Size < 2 || (*Data)[0] != 0xFE) {
    return 0;
  }
  uint8_t N = (*Data)[1];
  *Data += 2;
  *Size -= 2;
  return N;
}

// Arms the failure for one call of the library and says whether it was handed out.
class PoolFailure {
 public:
  explicit PoolFailure(uint64_t N) { HostPoolFailAt(N); }
  ~PoolFailure() { HostPoolFailAt(0); }
  // Whether the refusal was handed out; the pool serves every allocation from then on.
  bool Disarm() {
    bool Hit = HostPoolFailureHit();
    HostPoolFailAt(0);
    return Hit;
  }
};

#define FUZZ_CHECK(Cond)                                                            \
  do {                                                                              \
    if (!(Cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)
