// The text readers on arbitrary text placed at the very end of its block; they read
// nothing past the NUL and allocate nothing.
#include <algorithm>
#include <cstring>

#include "devicepath/core/Scanners.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  HostInstallBootServices();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // Taken before any reader runs, for the comparison at the end. The vector and the malloc below
  // take nothing from the pool, so a difference comes from a reader.
  uint64_t Allocations = HostPoolAllocations();
  std::vector<CHAR16> Decoded = DecodeText(Data, Size, 4096);
  size_t N = Decoded.size();
  CHAR16* Text = (CHAR16*)std::malloc((N + 1) * sizeof(CHAR16));
  // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
  if (N != 0) {
    std::memcpy(Text, Decoded.data(), N * sizeof(CHAR16));
  }
  Text[N] = 0;

  const CHAR16* End = nullptr;
  uint64_t Value = 0;
  if (DecTextToUintn(Text, &End, &Value) != EFI_INVALID_PARAMETER) {
    FUZZ_CHECK(End >= Text && End <= Text + N);
  }
  if (HexTextToUintn(Text, &End, &Value) != EFI_INVALID_PARAMETER) {
    FUZZ_CHECK(End >= Text && End <= Text + N);
  }
  (void)HexTextToU64(Text);
  (void)NumberFromText(Text);
  Number64FromText(Text, &Value);
  uint8_t Bytes[64];
  // The last count is N rounded down to even: 7 gives 6. When Count / 2 exceeds the 64 bytes of
  // the buffer, the last argument drops to 0.
  for (uint64_t Count : {(uint64_t)0, (uint64_t)2, (uint64_t)12, (uint64_t)64, (uint64_t)(N & ~(size_t)1)}) {
    (void)HexTextToBytes(Text, Count, Bytes, Count / 2 <= sizeof(Bytes) ? sizeof(Bytes) : 0);
  }
  EFI_GUID Guid;
  (void)TextToGuid(Text, &Guid);
  uint8_t Address[16];
  (void)TextToIpv4(Text, Address);
  (void)TextToIpv6(Text, Address);
  // A zero unit in the input ends the text before N, so the length must equal N only without one.
  FUZZ_CHECK(BoundedTextLength(Text, 1000001) == N || std::find(Decoded.begin(), Decoded.end(), 0) != Decoded.end());

  CHAR16* Position = Text;
  for (size_t Guard = 0; Guard <= N + 1; Guard++) {
    CHAR16* Param = NextParam(&Position);
    FUZZ_CHECK(Param >= Text && Param <= Text + N);
    // An empty parameter alone does not end the walk; Position must have reached a NUL too.
    if (*Param == 0 && *Position == 0) {
      break;
    }
  }
  std::free(Text);
  FUZZ_CHECK(HostPoolAllocations() == Allocations);
  return 0;
}
